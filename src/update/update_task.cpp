#include "update/update_task.hpp"

#ifdef QM_TEST_FAULTS
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#endif

namespace quillmere {

boost::asio::awaitable<void> update_task(shell::AppHandle app) {
    (void)app;
#ifdef QM_TEST_FAULTS
    // Test builds only: shows that a fault in a runtime task takes the fatal path.
    if (const char* fault = std::getenv("QM_TEST_FAULT"); fault && std::string_view(fault) == "update-task")
        throw std::runtime_error("test fault in the update task");
#endif
    co_return;
}

}  // namespace quillmere
