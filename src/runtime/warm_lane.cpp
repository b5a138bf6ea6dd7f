#include "runtime/warm_lane.hpp"

#include "runtime/runtime.hpp"
#include "runtime/spin.hpp"

#include <boost/asio/post.hpp>

#include <utility>

namespace quillmere {

WarmLane::WarmLane(boost::asio::any_io_executor executor, std::chrono::microseconds longest_linger, Clock now)
    : executor_(std::move(executor)), longest_linger_(longest_linger), now_(std::move(now)) {}

bool WarmLane::has_lingering_worker() const noexcept { return state_.load(std::memory_order_acquire) == lingering; }

std::chrono::nanoseconds WarmLane::linger_after_post() {
    const std::int64_t now = now_().time_since_epoch().count();
    const std::int64_t previous = last_post_.exchange(now, std::memory_order_relaxed);
    if (previous == std::numeric_limits<std::int64_t>::min() || now < previous) return {};  // no gap known
    const std::chrono::nanoseconds gap(now - previous);
    // The next task is likely to come about one gap later; twice the gap covers its jitter.
    if (gap > longest_linger_ / 2) return {};
    return 2 * gap;
}

bool WarmLane::post(Task task) {
    const std::chrono::nanoseconds linger = linger_after_post();
    int expected = lingering;
    if (state_.compare_exchange_strong(expected, claimed, std::memory_order_acquire, std::memory_order_relaxed)) {
        handed_ = std::move(task);
        handed_linger_ = linger;
        state_.store(handed, std::memory_order_release);
        return true;
    }
    boost::asio::post(executor_, [this, linger, task = std::move(task)]() mutable { run_then_linger(std::move(task), linger); });
    return false;
}

void WarmLane::run_then_linger(Task task, std::chrono::nanoseconds linger) {
    for (;;) {
        task();
        task = nullptr;
        if (linger <= std::chrono::nanoseconds::zero()) return;
        int expected = no_worker;
        if (!state_.compare_exchange_strong(expected, lingering, std::memory_order_acq_rel, std::memory_order_relaxed))
            return;  // another worker lingers already
        const auto deadline = now_() + linger;
        for (unsigned turn = 0;; ++turn) {
            const int state = state_.load(std::memory_order_acquire);
            if (state == handed) {
                task = std::move(handed_);
                handed_ = nullptr;
                linger = handed_linger_;
                // Busy again: a task handed over now goes to the executor rather than waiting behind this one.
                state_.store(no_worker, std::memory_order_release);
                break;
            }
            if (state == lingering && turn % 16 == 0 && now_() >= deadline) {
                expected = lingering;
                if (state_.compare_exchange_strong(expected, no_worker, std::memory_order_acq_rel, std::memory_order_relaxed))
                    return;
                continue;  // claimed in the meantime: the task is on its way
            }
            spin_relax(turn);
        }
    }
}

WarmLane& command_lane() {
    // A page's next call after an answer comes a few hundred microseconds later when it calls in a
    // run; calls further apart than half of this never keep a worker awake.
    static auto* lane = new WarmLane(runtime_executor(), std::chrono::microseconds(1000));
    return *lane;
}

}  // namespace quillmere
