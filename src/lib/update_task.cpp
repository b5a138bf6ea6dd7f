/*
 * The update coroutine ignores the app handle and completes at once.
 */
#include "update_task.hpp"

namespace quillmere {

boost::asio::awaitable<void> update_task(shell::AppHandle app) {
    (void)app;
    // co_return keeps this a coroutine despite having no co_await.
    co_return;
}

}  // namespace quillmere
