#pragma once

#include "bridge/command_name.hpp"
#include "bridge/command_request.hpp"
#include "cockatrice/connection/connection_state.hpp"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include <exception>
#include <string>
#include <string_view>

namespace quillmere::bridge {

/// One command from its arguments to its answer: reads the arguments in the command's order and
/// stops at the first that fails, wipes the payload, runs the body and gives its JSON or error text.
/// The shared state is borrowed: it lives as long as the process.
boost::asio::awaitable<CommandAnswer> run_command(Command command, CommandPayload payload,
                                                  const cockatrice::connection::CockatriceConnectionState& connection);

/// Runs task as a task of its own on executor and sends its answer through reply exactly once. An
/// exception that escapes the task becomes the answer's text (unexpected_failure_text); one thrown
/// by the reply itself is dropped. Nothing reaches the runtime's worker. The command's name is kept
/// as a view and must outlive the task (the command table's names do).
void spawn_command_task(const boost::asio::any_io_executor& executor, std::string_view command,
                        boost::asio::awaitable<CommandAnswer> task, CommandReply reply);

/// The text a command answers when its body failed in a way nobody expected: "command <name> failed
/// unexpectedly", followed by the exception's own text when it has one.
std::string unexpected_failure_text(std::string_view command, std::exception_ptr failure);

}  // namespace quillmere::bridge
