/*
 * A clock that moves only through advance, which collects every waiter whose time has come under
 * the mutex and notifies them after releasing it. wait_until registers a one-off waiter each pass;
 * an alarm registers waiters tagged with its own address, so it holds at most one pending time,
 * replaced on set and dropped on destruction. TestRandom answers one-byte requests with the fixed
 * branch start and counts up for longer ones.
 */
#include "cockatrice/connection/testing/manual_clock.hpp"

#include <boost/asio/this_coro.hpp>

namespace quillmere::cockatrice::connection::testing {

SessionClock::time_point ManualClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

net::awaitable<void> ManualClock::wait_until(time_point at) {
    const auto executor = co_await net::this_coro::executor;
    for (;;) {
        // The loop checks the time again after each wake; a new signal each pass, since the old
        // entry was erased when it fired.
        auto signal = std::make_shared<Signal>(executor);
        {
            std::lock_guard lock(mutex_);
            // Checked under the same lock that registers the waiter, so an advance cannot slip
            // between the check and the registration.
            if (now_ >= at) co_return;
            waiters_.push_back({at, signal, nullptr});
        }
        co_await signal->wait();
        // A cancelled wait returns before its time; its entry stays in waiters_ until an advance
        // reaches it.
        if ((co_await net::this_coro::cancellation_state).cancelled() != net::cancellation_type::none) co_return;
    }
}

class ManualAlarm final : public SessionAlarm {
public:
    ManualAlarm(ManualClock& clock, std::shared_ptr<Signal> wake) : clock_(clock), wake_(std::move(wake)) {}
    ~ManualAlarm() override { clock_.drop_alarm(this); }
    void set(time_point at) override { clock_.set_alarm(this, at, wake_); }

private:
    ManualClock& clock_;
    std::shared_ptr<Signal> wake_;
};

std::unique_ptr<SessionAlarm> ManualClock::make_alarm(net::any_io_executor, std::shared_ptr<Signal> wake) {
    return std::make_unique<ManualAlarm>(*this, std::move(wake));
}

void ManualClock::set_alarm(const void* owner, time_point at, std::shared_ptr<Signal> signal) {
    bool due = false;
    {
        std::lock_guard lock(mutex_);
        // A new time replaces the alarm's earlier one; a time already reached notifies at once
        // instead of being registered.
        std::erase_if(waiters_, [owner](const Waiter& waiter) { return waiter.owner == owner; });
        if (now_ >= at)
            due = true;
        else
            waiters_.push_back({at, signal, owner});
    }
    // Notified outside the lock, so nothing the signal sets off runs while the clock's mutex is
    // held.
    if (due) signal->notify();
}

void ManualClock::drop_alarm(const void* owner) {
    std::lock_guard lock(mutex_);
    std::erase_if(waiters_, [owner](const Waiter& waiter) { return waiter.owner == owner; });
}

void ManualClock::advance(std::chrono::nanoseconds by) {
    std::vector<std::shared_ptr<Signal>> due;
    {
        std::lock_guard lock(mutex_);
        now_ += std::chrono::duration_cast<time_point::duration>(by);
        std::erase_if(waiters_, [&](const Waiter& waiter) {
            if (waiter.at > now_) return false;
            due.push_back(waiter.signal);
            return true;
        });
    }
    for (auto& signal : due) signal->notify();
}

std::size_t ManualClock::waiter_count() const {
    std::lock_guard lock(mutex_);
    return waiters_.size();
}

void TestRandom::fill(std::span<std::uint8_t> out) {
    // Example: with branch_start 3, every one-byte fill gives 3; the third 16-byte fill has
    // counter_ 3 and gives bytes 3 through 18.
    if (out.size() == 1) {
        out[0] = branch_start_;
        return;
    }
    ++counter_;
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(counter_ + i);
}

}  // namespace quillmere::cockatrice::connection::testing
