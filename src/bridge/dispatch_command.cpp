#include "bridge/dispatch_command.hpp"

#include "bridge/command_name.hpp"
#include "bridge/command_task.hpp"
#include "runtime/runtime.hpp"

namespace quillmere::bridge {

bool dispatch_command(CommandRequest& request, const cockatrice::connection::CockatriceConnectionState& connection,
                      const boost::asio::any_io_executor& executor) {
    const auto command = find_command(request.name);
    if (!command) return false;
    if (reads_published_state(*command)) {
        post_read_task(executor, *command, std::move(request.payload), std::move(request.reply), connection);
        return true;
    }
    // The command name is one of the table's constants, so the task may keep a view of it.
    spawn_command_task(executor, command_name(*command), run_command(*command, std::move(request.payload), connection),
                       std::move(request.reply));
    return true;
}

bool dispatch_command(CommandRequest& request, const cockatrice::connection::CockatriceConnectionState& connection) {
    return dispatch_command(request, connection, runtime_executor());
}

}  // namespace quillmere::bridge
