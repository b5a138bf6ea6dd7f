#pragma once

// The commands that go through the live session's request queue. Each makes one session-API call
// and answers its result as JSON, or the error's text.

#include "bridge/command_request.hpp"
#include "cockatrice/connection/connection_state.hpp"
#include "cockatrice/connection/session_records.hpp"

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <string>

namespace quillmere::bridge {

namespace session {
using cockatrice::connection::ActivationRequest;
using cockatrice::connection::CockatriceConnectionState;
using cockatrice::connection::LoginCredentials;
using cockatrice::connection::RegistrationRequest;
using cockatrice::connection::SecretString;
}  // namespace session

boost::asio::awaitable<CommandAnswer> login_cockatrice(session::LoginCredentials credentials,
                                                       const session::CockatriceConnectionState& connection);
boost::asio::awaitable<CommandAnswer> list_cockatrice_rooms(const session::CockatriceConnectionState& connection);
boost::asio::awaitable<CommandAnswer> register_cockatrice_account(session::RegistrationRequest registration,
                                                                  const session::CockatriceConnectionState& connection);
boost::asio::awaitable<CommandAnswer> activate_cockatrice_account(session::ActivationRequest activation,
                                                                  const session::CockatriceConnectionState& connection);
boost::asio::awaitable<CommandAnswer> join_cockatrice_room(std::uint32_t room_id,
                                                           const session::CockatriceConnectionState& connection);
boost::asio::awaitable<CommandAnswer> leave_cockatrice_room(std::uint32_t room_id,
                                                            const session::CockatriceConnectionState& connection);
boost::asio::awaitable<CommandAnswer> send_cockatrice_room_message(std::uint32_t room_id, std::string message,
                                                                   const session::CockatriceConnectionState& connection);
/// A negative game id is refused before any session is looked for. The game password travels
/// unchanged, also when it is empty.
boost::asio::awaitable<CommandAnswer> join_cockatrice_game(std::uint32_t room_id, std::int32_t game_id,
                                                           session::SecretString password, bool spectator,
                                                           const session::CockatriceConnectionState& connection);

}  // namespace quillmere::bridge
