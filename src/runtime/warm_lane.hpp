#pragma once

#include <boost/asio/any_io_executor.hpp>

#include <atomic>
#include <chrono>
#include <functional>

namespace quillmere {

/// Runs short tasks on the workers of an executor, each task on its own. A worker that has just run
/// one of the lane's tasks stays awake for a moment (the linger) and takes the next task handed to the
/// lane within it at once, so a run of commands does not pay a sleeping worker's wake-up for each.
/// At most one worker lingers at a time, and it runs one task at a time: a task handed over while
/// that worker is busy, or while none lingers, is posted to the executor as usual.
///
/// Tasks must not throw. The lane must outlive every task handed to it.
class WarmLane {
public:
    using Task = std::move_only_function<void()>;

    WarmLane(boost::asio::any_io_executor executor, std::chrono::microseconds linger);
    WarmLane(const WarmLane&) = delete;
    WarmLane& operator=(const WarmLane&) = delete;

    /// From any thread.
    void post(Task task);

    /// True while a worker is waiting for the lane's next task (for tests).
    bool has_lingering_worker() const noexcept;

private:
    enum State : int { no_worker, lingering, claimed, handed };

    void run_then_linger(Task task);

    boost::asio::any_io_executor executor_;
    std::chrono::microseconds linger_;
    std::atomic<int> state_{no_worker};
    Task handed_;  // written by the poster that claimed the worker, read by that worker after `handed`
};

/// The lane of the process's runtime that the bridge's reading commands take.
WarmLane& command_lane();

}  // namespace quillmere
