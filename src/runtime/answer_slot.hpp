#pragma once

#include "runtime/spin.hpp"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <utility>

namespace quillmere {

/// Where a worker leaves the answer of a command while the thread that handed the command over waits
/// a moment for it. That thread watches an atomic flag rather than sleeping: it waits only for answers
/// that come within microseconds, and waking a sleeping thread would cost about as much as the
/// command itself.
class AnswerSlot {
public:
    using Delivery = std::move_only_function<void()>;

    /// On the waiting thread, before the command is handed over.
    void expect() {
        std::lock_guard guard(lock_);
        waiting_ = true;
    }

    /// From the answering thread: takes delivery (true) when the waiting thread still expects it;
    /// otherwise leaves it to the caller to send another way (false).
    bool offer(Delivery& delivery) {
        std::lock_guard guard(lock_);
        if (!waiting_) return false;
        delivery_ = std::move(delivery);
        answered_.store(true, std::memory_order_release);
        return true;
    }

    /// The answer goes another way: a wait ends at once.
    void close() {
        {
            std::lock_guard guard(lock_);
            waiting_ = false;
        }
        answered_.store(true, std::memory_order_release);
    }

    /// On the waiting thread: waits up to `grace` for the answer (not at all for zero), stops
    /// expecting it, and gives what was offered meanwhile (empty when nothing was).
    Delivery await(std::chrono::microseconds grace) {
        if (grace > std::chrono::microseconds::zero()) {
            const auto deadline = std::chrono::steady_clock::now() + grace;
            for (unsigned turn = 1; !answered_.load(std::memory_order_acquire); ++turn) {
                if (turn % 16 == 0 && std::chrono::steady_clock::now() >= deadline) break;
                spin_relax(turn);
            }
        }
        std::lock_guard guard(lock_);
        waiting_ = false;
        return std::exchange(delivery_, nullptr);
    }

private:
    std::mutex lock_;
    bool waiting_ = false;
    std::atomic<bool> answered_{false};
    Delivery delivery_;
};

}  // namespace quillmere
