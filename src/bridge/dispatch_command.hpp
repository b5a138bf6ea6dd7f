#pragma once

#include "bridge/command_request.hpp"
#include "cockatrice/connection/connection_state.hpp"

#include <boost/asio/any_io_executor.hpp>

namespace quillmere::bridge {

/// The command handler of the native commands. For one of the fourteen names it takes the request
/// (payload and reply are moved out of it), starts the command as a task of its own on executor and
/// answers true at once; the task answers through the reply exactly once, also when the body fails
/// in a way nobody expected. For any other name it answers false and leaves the request as it was:
/// the caller answers "Command <name> not found". The state must outlive every task.
bool dispatch_command(CommandRequest& request, const cockatrice::connection::CockatriceConnectionState& connection,
                      const boost::asio::any_io_executor& executor);

/// The same on the process-wide runtime, where the reading commands take its warm lane and set
/// `answers_at_once` when a worker that was awake took them.
bool dispatch_command(CommandRequest& request, const cockatrice::connection::CockatriceConnectionState& connection);

}  // namespace quillmere::bridge
