#pragma once

#include "bridge/command_name.hpp"
#include "bridge/command_request.hpp"
#include "cockatrice/connection/connection_state.hpp"
#include "runtime/warm_lane.hpp"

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

/// True for the commands whose body only reads the published state and never waits: the status and
/// the live room.
constexpr bool reads_published_state(Command command) noexcept {
    return command == Command::cockatrice_connection_status || command == Command::cockatrice_live_room;
}

/// Runs one of the commands that only read the published state as a plain task of its own on
/// executor: the payload is wiped, the body runs and its answer goes through reply exactly once, all
/// in the one call. It needs no coroutine, so the answer leaves the worker that ran the task without
/// a further trip through the executor's queue. An exception that escapes the body becomes the
/// answer's text; one thrown by the reply itself is dropped.
void post_read_task(const boost::asio::any_io_executor& executor, Command command, CommandPayload payload, CommandReply reply,
                    const cockatrice::connection::CockatriceConnectionState& connection);

/// The same task handed to lane, which starts it on a worker that is still awake when there is one;
/// true when it did.
bool post_read_task(WarmLane& lane, Command command, CommandPayload payload, CommandReply reply,
                    const cockatrice::connection::CockatriceConnectionState& connection);

/// The text a command answers when its body failed in a way nobody expected: "command <name> failed
/// unexpectedly", followed by the exception's own text when it has one.
std::string unexpected_failure_text(std::string_view command, std::exception_ptr failure);

}  // namespace quillmere::bridge
