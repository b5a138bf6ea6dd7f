#include "app/setup_hook.hpp"

#include "runtime/runtime.hpp"
#include "update/update_task.hpp"

#include <boost/asio/co_spawn.hpp>

namespace quillmere {

std::expected<void, std::string> setup_hook(shell::AppHandle& app) {
    // Detached: nothing waits for the update and nothing observes how it ends. The task catches
    // every failure itself; should anything still reach here, the update stays silent.
    boost::asio::co_spawn(runtime_executor(), update_task(app), [](std::exception_ptr) {});
    return {};
}

}  // namespace quillmere
