#pragma once

#include "runtime/linger_policy.hpp"

#include <boost/asio/any_io_executor.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>

namespace quillmere {

/// Runs short tasks on the workers of an executor, each task on its own. A worker that has just run
/// one of the lane's tasks may stay awake for a moment (the linger) and take the next task handed to
/// the lane within it at once, so a quick run of commands does not pay a sleeping worker's wake-up
/// for each.
///
/// Spinning costs a processor, so a worker lingers only when that pays, as LingerPolicy decides from
/// the gaps between the tasks and how the last lingers ended: in a run of calls each sent as soon as
/// the one before was answered, not between calls that come at a steady rate further apart, which
/// cost what they cost without the lane.
///
/// At most one worker lingers at a time, and it runs one task at a time: a task handed over while
/// that worker is busy, or while none lingers, is posted to the executor as usual.
///
/// Tasks must not throw. The lane must outlive every task handed to it.
class WarmLane {
public:
    using Task = std::move_only_function<void()>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    WarmLane(
        boost::asio::any_io_executor executor, std::chrono::microseconds longest_linger,
        Clock now = [] { return std::chrono::steady_clock::now(); });
    WarmLane(const WarmLane&) = delete;
    WarmLane& operator=(const WarmLane&) = delete;

    /// From any thread. True when a lingering worker took the task: it starts at once.
    bool post(Task task);

    /// True while a worker is waiting for the lane's next task (for tests).
    bool has_lingering_worker() const noexcept;

private:
    enum State : int { no_worker, lingering, claimed, handed };

    /// How long a worker lingers after a task handed over now.
    std::chrono::nanoseconds linger_after_post();
    void linger_ended(bool caught, std::chrono::nanoseconds spun);
    void run_then_linger(Task task, std::chrono::nanoseconds linger);

    boost::asio::any_io_executor executor_;
    Clock now_;
    std::mutex policy_lock_;
    LingerPolicy policy_;  // under policy_lock_
    std::atomic<int> state_{no_worker};
    // Written by the poster that claimed the worker, read by that worker after `handed`.
    Task handed_;
    std::chrono::nanoseconds handed_linger_{0};
};

/// The lane of the process's runtime that the bridge's reading commands take.
WarmLane& command_lane();

}  // namespace quillmere
