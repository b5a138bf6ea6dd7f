#pragma once

#include "bridge/command_name.hpp"
#include "bridge/command_request.hpp"
#include "cockatrice/connection/connection_state.hpp"

#include <boost/asio/awaitable.hpp>

namespace quillmere::bridge {

/// One command from its arguments to its answer: reads the arguments in the command's order and
/// stops at the first that fails, wipes the payload, runs the body and gives its JSON or error text.
/// The shared state is borrowed: it lives as long as the process.
boost::asio::awaitable<CommandAnswer> run_command(Command command, CommandPayload payload,
                                                  const cockatrice::connection::CockatriceConnectionState& connection);

}  // namespace quillmere::bridge
