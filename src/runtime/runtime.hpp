#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/thread_pool.hpp>

namespace quillmere {

/// The process's asynchronous runtime, created on first use with one worker per logical processor.
/// It runs every asset request, command body, the update task and the Cockatrice sessions.
boost::asio::thread_pool& runtime();

inline boost::asio::any_io_executor runtime_executor() { return runtime().get_executor(); }

}  // namespace quillmere
