#pragma once

// The calls through which the command bridge reaches the live session: each takes a copy of the
// session's request sender, queues one request with a one-shot reply and waits for the answer.

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "cockatrice/connection/connection_state.hpp"

namespace quillmere::cockatrice::connection {

net::awaitable<std::expected<AuthenticatedUser, CockatriceError>> request_login(const CockatriceConnectionState& state,
                                                                                LoginCredentials credentials);
net::awaitable<std::expected<std::vector<RoomSummary>, CockatriceError>> request_room_list(
    const CockatriceConnectionState& state);
net::awaitable<std::expected<RegistrationResult, CockatriceError>> request_registration(const CockatriceConnectionState& state,
                                                                                        RegistrationRequest registration);
net::awaitable<std::expected<ActivationResult, CockatriceError>> request_activation(const CockatriceConnectionState& state,
                                                                                    ActivationRequest activation);
net::awaitable<std::expected<RoomSession, CockatriceError>> request_join_room(const CockatriceConnectionState& state,
                                                                              std::uint32_t room_id);
net::awaitable<std::expected<void, CockatriceError>> request_leave_room(const CockatriceConnectionState& state,
                                                                        std::uint32_t room_id);
net::awaitable<std::expected<void, CockatriceError>> request_room_message(const CockatriceConnectionState& state,
                                                                          std::uint32_t room_id, std::string message);
/// Refuses a negative game id before looking for a session.
net::awaitable<std::expected<GameJoinResult, CockatriceError>> request_join_game(const CockatriceConnectionState& state,
                                                                                 std::uint32_t room_id, std::int32_t game_id,
                                                                                 std::string password, bool spectator);

}  // namespace quillmere::cockatrice::connection
