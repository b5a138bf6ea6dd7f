#include "app/setup_hook.hpp"

#include "shell/fatal.hpp"
#include "runtime/runtime.hpp"
#include "update/update_task.hpp"

#include <boost/asio/co_spawn.hpp>

namespace quillmere {

std::expected<void, std::string> setup_hook(shell::AppHandle& app) {
    boost::asio::co_spawn(runtime_executor(), update_task(app), [](std::exception_ptr error) {
        // The update reports nothing, but an exception that escapes it is a fault, and faults are
        // fatal rather than an abort.
        shell::fatal_on_exception(error, "fatal error in the update task");
    });
    return {};
}

}  // namespace quillmere
