#pragma once

// Probing a server, and the built-in protocol self-test.

#include "bridge/command_request.hpp"
#include "cockatrice/connection/connection_state.hpp"
#include "cockatrice/protocol/server_profile.hpp"

#include <boost/asio/awaitable.hpp>

namespace quillmere::bridge {

/// Reads the server's identification and publishes the outcome in the shared status; the session
/// and the live room are left alone.
boost::asio::awaitable<CommandAnswer> probe_cockatrice(cockatrice::ServerProfile profile,
                                                       const cockatrice::connection::CockatriceConnectionState& connection);
/// Runs the client against the fixture server on a private state; the shared state is not used.
boost::asio::awaitable<CommandAnswer> cockatrice_protocol_self_test();

}  // namespace quillmere::bridge
