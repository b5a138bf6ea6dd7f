#pragma once

#include <mutex>
#include <vector>

#include "cockatrice/connection/async_primitives.hpp"
#include "cockatrice/connection/session_environment.hpp"

namespace quillmere::cockatrice::connection::testing {

/// A clock that moves only when told. Waiters whose time has come are woken by advance(); call it
/// from the thread that runs the session's executor, or while that executor is idle.
class ManualClock final : public SessionClock {
public:
    [[nodiscard]] time_point now() const override;
    net::awaitable<void> wait_until(time_point at) override;
    std::unique_ptr<SessionAlarm> make_alarm(net::any_io_executor executor, std::shared_ptr<Signal> wake) override;
    void advance(std::chrono::nanoseconds by);
    /// How many waits are registered (woken or not yet cleaned up); for tests of the clock itself.
    [[nodiscard]] std::size_t waiter_count() const;

private:
    friend class ManualAlarm;
    struct Waiter {
        time_point at;
        std::shared_ptr<Signal> signal;
        const void* owner = nullptr;  // the alarm that set it, if any
    };
    void set_alarm(const void* owner, time_point at, std::shared_ptr<Signal> signal);
    void drop_alarm(const void* owner);
    mutable std::mutex mutex_;
    time_point now_{std::chrono::hours(1000)};
    std::vector<Waiter> waiters_;
};

/// Random bytes for tests: a single byte (the branch a pass starts at) is always `branch_start`;
/// longer requests (UUIDs) count up, so each client id differs from the last.
class TestRandom final : public SessionRandom {
public:
    explicit TestRandom(std::uint8_t branch_start = 0) : branch_start_(branch_start) {}
    void fill(std::span<std::uint8_t> out) override;
    void set_branch_start(std::uint8_t value) { branch_start_ = value; }

private:
    std::uint8_t branch_start_;
    std::uint8_t counter_ = 0;
};

}  // namespace quillmere::cockatrice::connection::testing
