#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cockatrice/connection/command_tracker.hpp"
#include "cockatrice/protocol/messages.hpp"

namespace quillmere::cockatrice::connection {

/// The client version and features that every login announces.
inline constexpr std::string_view client_version = "Quillmere 0.2.23";
inline constexpr std::string_view client_features[] = {
    "client_id",      "client_ver",  "feature_set",     "user_ban_history", "room_chat_history", "client_warnings",
    "mod_log_lookup", "idle_client", "forgot_password", "websocket",        "2.7.0_min_version", "2.8.0_min_version",
};

// Each builder takes a new command id from the tracker, records the kind sent under it and
// returns the container holding exactly that one command.

/// A login; the password and the hashed password are written only when given.
CommandContainer build_login_command(CommandTracker& tracker, std::string_view user_name,
                                     std::optional<std::string_view> password, std::optional<std::string_view> hashed_password,
                                     std::string_view client_id);
/// Any other session command (salt request, registration, activation, ping).
CommandContainer build_session_command(CommandTracker& tracker, PendingCommandKind kind, SessionCommand command);
CommandContainer build_ping_command(CommandTracker& tracker);
CommandContainer build_list_rooms_command(CommandTracker& tracker);
CommandContainer build_join_room_command(CommandTracker& tracker, std::uint32_t room_id);
CommandContainer build_leave_room_command(CommandTracker& tracker, std::uint32_t room_id);
CommandContainer build_room_say_command(CommandTracker& tracker, std::uint32_t room_id, std::string_view message);
CommandContainer build_join_game_command(CommandTracker& tracker, std::uint32_t room_id, std::int32_t game_id,
                                         std::string_view password, bool spectator);

/// Overwrites the passwords and password hashes a sent container still holds.
void wipe_container_secrets(CommandContainer& container) noexcept;

}  // namespace quillmere::cockatrice::connection
