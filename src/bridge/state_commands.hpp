#pragma once

// The commands that work on the connection as a whole: status, live room, connect, disconnect.

#include "bridge/command_request.hpp"
#include "cockatrice/connection/connection_state.hpp"
#include "cockatrice/protocol/server_profile.hpp"

#include <boost/asio/awaitable.hpp>

namespace quillmere::bridge {

using cockatrice::connection::CockatriceConnectionState;

/// A copy of the published status; never fails.
CommandAnswer cockatrice_connection_status(const CockatriceConnectionState& connection);
/// The joined room and its chat as last published; never fails.
CommandAnswer cockatrice_live_room(const CockatriceConnectionState& connection);
/// The same from a view the caller holds.
CommandAnswer cockatrice_live_room(const cockatrice::connection::LiveRoomView& view);
/// Ends any running session and connects; the server's summary, also for an incompatible server.
boost::asio::awaitable<CommandAnswer> connect_cockatrice(cockatrice::ServerProfile profile,
                                                         const CockatriceConnectionState& connection);
/// Ends the live session, if any, and waits until it has ended; answers null.
boost::asio::awaitable<CommandAnswer> disconnect_cockatrice(const CockatriceConnectionState& connection);

}  // namespace quillmere::bridge
