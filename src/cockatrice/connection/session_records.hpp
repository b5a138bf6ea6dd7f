#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cockatrice/connection/secret_string.hpp"

namespace quillmere::cockatrice::connection {

/// What a login carries; an empty password is a guest login.
struct LoginCredentials {
    std::string userName;
    SecretString password;
};

/// What a registration carries; email, country and realName may be empty.
struct RegistrationRequest {
    std::string userName;
    SecretString password;
    std::string email;
    std::string country;
    std::string realName;
};

/// What an activation carries; token is the activation code from the server's email.
struct ActivationRequest {
    std::string userName;
    std::string token;
};

/// The result of a successful login, also shown in the status while the session lasts.
struct AuthenticatedUser {
    std::string userName;
    std::uint32_t userLevel = 0;
    bool registered = false;
    std::string serverName;
    std::vector<std::string> missingFeatures;
    friend bool operator==(const AuthenticatedUser&, const AuthenticatedUser&) = default;
};

struct RoomSummary {
    std::int32_t roomId = -1;
    std::string name = "Unnamed room";
    std::string description;
    std::uint32_t gameCount = 0;
    std::uint32_t playerCount = 0;
    bool autoJoin = false;
    std::vector<std::string> gameTypes;
    std::string permissionLevel;
    friend bool operator==(const RoomSummary&, const RoomSummary&) = default;
};

struct GameSummary {
    std::int32_t gameId = -1;
    std::int32_t roomId = -1;
    std::string description = "Untitled game";
    std::string creatorName = "Unknown host";
    bool withPassword = false;
    std::uint32_t maxPlayers = 0;
    std::uint32_t playerCount = 0;
    std::uint32_t spectatorCount = 0;
    bool spectatorsAllowed = false;
    bool spectatorsNeedPassword = false;
    bool onlyRegistered = false;
    bool started = false;
    bool closed = false;
    std::vector<std::int32_t> gameTypeIds;
    friend bool operator==(const GameSummary&, const GameSummary&) = default;
};

struct UserSummary {
    std::string name = "Unknown user";
    std::uint32_t userLevel = 0;
    bool registered = false;
    std::string country;
    friend bool operator==(const UserSummary&, const UserSummary&) = default;
};

/// One chat line of the joined room; kind is "welcome", "history" or "user".
struct ChatEntry {
    std::string author;
    std::string message;
    std::string kind;
    std::uint64_t timestamp = 0;
    friend bool operator==(const ChatEntry&, const ChatEntry&) = default;
};

/// A joined room with its users and games.
struct RoomSession {
    RoomSummary room;
    std::vector<UserSummary> users;
    std::vector<GameSummary> games;
    friend bool operator==(const RoomSession&, const RoomSession&) = default;
};

/// The most chat lines the live room keeps; older lines are dropped.
inline constexpr std::size_t max_chat_entries = 200;

/// The joined room, if any, and its newest chat lines, oldest first.
struct LiveRoomSnapshot {
    std::optional<RoomSession> session;
    std::vector<ChatEntry> messages;
    friend bool operator==(const LiveRoomSnapshot&, const LiveRoomSnapshot&) = default;
};

struct GameJoinResult {
    GameSummary game;
    std::int32_t hostId = -1;
    std::int32_t playerId = -1;
    bool spectator = false;
    bool judge = false;
    bool resuming = false;
    friend bool operator==(const GameJoinResult&, const GameJoinResult&) = default;
};

struct RegistrationResult {
    std::string userName;
    bool requiresActivation = false;
    std::string message;
    friend bool operator==(const RegistrationResult&, const RegistrationResult&) = default;
};

struct ActivationResult {
    std::string userName;
    std::string message;
    friend bool operator==(const ActivationResult&, const ActivationResult&) = default;
};

}  // namespace quillmere::cockatrice::connection
