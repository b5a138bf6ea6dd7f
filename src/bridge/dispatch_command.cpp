#include "bridge/dispatch_command.hpp"

#include "bridge/command_name.hpp"
#include "bridge/command_task.hpp"
#include "runtime/runtime.hpp"
#include "runtime/warm_lane.hpp"

#include <type_traits>

namespace quillmere::bridge {

namespace {

// readers: where the commands that only read the published state go (an executor or a lane).
template <typename Readers>
bool dispatch_to(CommandRequest& request, const cockatrice::connection::CockatriceConnectionState& connection, Readers& readers,
                 const boost::asio::any_io_executor& executor) {
    const auto command = find_command(request.name);
    if (!command) return false;
    if (reads_published_state(*command)) {
        if constexpr (std::is_same_v<Readers, WarmLane>)
            request.answers_at_once =
                post_read_task(readers, *command, std::move(request.payload), std::move(request.reply), connection);
        else
            post_read_task(readers, *command, std::move(request.payload), std::move(request.reply), connection);
        return true;
    }
    // The command name is one of the table's constants, so the task may keep a view of it.
    spawn_command_task(executor, command_name(*command), run_command(*command, std::move(request.payload), connection),
                       std::move(request.reply));
    return true;
}

}  // namespace

bool dispatch_command(CommandRequest& request, const cockatrice::connection::CockatriceConnectionState& connection,
                      const boost::asio::any_io_executor& executor) {
    return dispatch_to(request, connection, executor, executor);
}

bool dispatch_command(CommandRequest& request, const cockatrice::connection::CockatriceConnectionState& connection) {
    // The reading commands take the runtime's warm lane: in a run of them sent back to back, each
    // starts on a worker that is still awake.
    return dispatch_to(request, connection, command_lane(), runtime_executor());
}

}  // namespace quillmere::bridge
