#include "runtime/warm_lane.hpp"

#include "runtime/runtime.hpp"
#include "runtime/spin.hpp"

#include <boost/asio/post.hpp>

#include <utility>

namespace quillmere {

WarmLane::WarmLane(boost::asio::any_io_executor executor, std::chrono::microseconds linger)
    : executor_(std::move(executor)), linger_(linger) {}

bool WarmLane::has_lingering_worker() const noexcept { return state_.load(std::memory_order_acquire) == lingering; }

void WarmLane::post(Task task) {
    int expected = lingering;
    if (state_.compare_exchange_strong(expected, claimed, std::memory_order_acquire, std::memory_order_relaxed)) {
        handed_ = std::move(task);
        state_.store(handed, std::memory_order_release);
        return;
    }
    boost::asio::post(executor_, [this, task = std::move(task)]() mutable { run_then_linger(std::move(task)); });
}

void WarmLane::run_then_linger(Task task) {
    for (;;) {
        task();
        task = nullptr;
        int expected = no_worker;
        if (!state_.compare_exchange_strong(expected, lingering, std::memory_order_acq_rel, std::memory_order_relaxed))
            return;  // another worker lingers already
        auto deadline = std::chrono::steady_clock::now() + linger_;
        for (unsigned turn = 0;; ++turn) {
            const int state = state_.load(std::memory_order_acquire);
            if (state == handed) {
                task = std::move(handed_);
                handed_ = nullptr;
                // Busy again: a task handed over now goes to the executor rather than waiting behind this one.
                state_.store(no_worker, std::memory_order_release);
                break;
            }
            if (state == lingering && turn % 16 == 0 && std::chrono::steady_clock::now() >= deadline) {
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
    // Long enough to span a page's next call after an answer (a few hundred microseconds there and
    // back), short enough that an idle program spins for no more than that after its last command.
    static auto* lane = new WarmLane(runtime_executor(), std::chrono::microseconds(1000));
    return *lane;
}

}  // namespace quillmere
