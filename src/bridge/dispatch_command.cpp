#include "bridge/dispatch_command.hpp"

#include "bridge/command_name.hpp"
#include "bridge/command_task.hpp"
#include "runtime/runtime.hpp"

#include <boost/asio/co_spawn.hpp>

#include <exception>

namespace quillmere::bridge {

std::string unexpected_failure_text(std::string_view command, std::exception_ptr failure) {
    std::string text = "command " + std::string(command) + " failed unexpectedly";
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        text.append(": ").append(error.what());
    } catch (...) {
    }
    return text;
}

bool dispatch_command(CommandRequest& request, const cockatrice::connection::CockatriceConnectionState& connection,
                      const boost::asio::any_io_executor& executor) {
    const auto command = find_command(request.name);
    if (!command) return false;
    boost::asio::co_spawn(
        executor, run_command(*command, std::move(request.payload), connection),
        [reply = std::move(request.reply), command = *command](std::exception_ptr failure, CommandAnswer answer) {
            // Nothing leaves the task: an escaping exception becomes the answer's text, and a reply
            // that itself fails is dropped (the caller's own guard then answers).
            try {
                if (failure) answer = std::unexpected(unexpected_failure_text(command_name(command), failure));
                reply(std::move(answer));
            } catch (...) {
            }
        });
    return true;
}

bool dispatch_command(CommandRequest& request, const cockatrice::connection::CockatriceConnectionState& connection) {
    return dispatch_command(request, connection, runtime_executor());
}

}  // namespace quillmere::bridge
