#include "runtime/warm_lane.hpp"

#include "runtime/runtime.hpp"
#include "runtime/spin.hpp"

#include <boost/asio/post.hpp>

#include <optional>
#include <utility>

namespace quillmere {

WarmLane::WarmLane(boost::asio::any_io_executor executor, std::chrono::microseconds longest_linger, Clock now)
    : executor_(std::move(executor)), now_(std::move(now)), policy_(longest_linger) {}

bool WarmLane::has_lingering_worker() const noexcept { return state_.load(std::memory_order_acquire) == lingering; }

std::chrono::nanoseconds WarmLane::linger_after_post() {
    const auto now = now_();
    std::lock_guard guard(policy_lock_);
    return policy_.after_task(now);
}

void WarmLane::linger_ended(bool caught, std::chrono::nanoseconds spun) {
    std::lock_guard guard(policy_lock_);
    policy_.linger_ended(caught, spun);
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
    std::optional<std::chrono::nanoseconds> caught_after;  // the spin of the linger that caught task
    for (;;) {
        task();
        task = nullptr;
        // Told once the task has run, so that the bookkeeping never delays it.
        if (caught_after) linger_ended(true, *std::exchange(caught_after, std::nullopt));
        if (linger <= std::chrono::nanoseconds::zero()) return;
        int expected = no_worker;
        if (!state_.compare_exchange_strong(expected, lingering, std::memory_order_acq_rel, std::memory_order_relaxed))
            return;  // another worker lingers already
        const auto start = now_();
        const auto deadline = start + linger;
        for (unsigned turn = 0;; ++turn) {
            const int state = state_.load(std::memory_order_acquire);
            if (state == handed) {
                task = std::move(handed_);
                handed_ = nullptr;
                linger = handed_linger_;
                // Busy again: a task handed over now goes to the executor rather than waiting behind this one.
                state_.store(no_worker, std::memory_order_release);
                caught_after = now_() - start;
                break;
            }
            if (state == lingering && turn % 16 == 0) {
                const auto now = now_();
                if (now < deadline) {
                    spin_relax(turn);
                    continue;
                }
                expected = lingering;
                if (state_.compare_exchange_strong(expected, no_worker, std::memory_order_acq_rel, std::memory_order_relaxed)) {
                    linger_ended(false, now - start);
                    return;
                }
                continue;  // claimed in the meantime: the task is on its way
            }
            spin_relax(turn);
        }
    }
}

WarmLane& command_lane() {
    // Spinning for longer than this costs more processor than the wake-up of a sleeping worker it
    // would save: only calls sent back to back (a few microseconds apart) keep a worker awake.
    static auto* lane = new WarmLane(runtime_executor(), std::chrono::microseconds(50));
    return *lane;
}

}  // namespace quillmere
