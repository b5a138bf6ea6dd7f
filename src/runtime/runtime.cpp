#include "runtime/runtime.hpp"

#include <algorithm>
#include <thread>

namespace quillmere {

boost::asio::thread_pool& runtime() {
    // Never destroyed: workers may still be running tasks when the event loop ends the process.
    static auto* pool = new boost::asio::thread_pool(std::max(1u, std::thread::hardware_concurrency()));
    return *pool;
}

}  // namespace quillmere
