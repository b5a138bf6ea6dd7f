#include "cockatrice/connection/session_environment.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <openssl/rand.h>

#include <random>

#include "cockatrice/connection/async_primitives.hpp"

namespace quillmere::cockatrice::connection {

namespace {

// A plain timer callback, not a coroutine: re-arming cancels the previous wait, whose handler then
// does nothing; the handler holds only the signal, so it may outlive the alarm.
class TimerAlarm final : public SessionAlarm {
public:
    TimerAlarm(net::any_io_executor executor, std::shared_ptr<Signal> wake)
        : timer_(std::move(executor)), wake_(std::move(wake)) {}
    void set(time_point at) override {
        if (armed_ && at == at_) return;
        armed_ = true;
        at_ = at;
        timer_.expires_at(at);
        timer_.async_wait([wake = wake_](const boost::system::error_code& ec) {
            if (!ec) wake->notify();
        });
    }

private:
    net::steady_timer timer_;
    std::shared_ptr<Signal> wake_;
    time_point at_{};
    bool armed_ = false;
};

class SystemClock final : public SessionClock {
public:
    std::unique_ptr<SessionAlarm> make_alarm(net::any_io_executor executor, std::shared_ptr<Signal> wake) override {
        return std::make_unique<TimerAlarm>(std::move(executor), std::move(wake));
    }
    [[nodiscard]] time_point now() const override { return std::chrono::steady_clock::now(); }
    net::awaitable<void> wait_until(time_point at) override {
        net::steady_timer timer(co_await net::this_coro::executor);
        timer.expires_at(at);
        co_await timer.async_wait(net::as_tuple(net::use_awaitable));
    }
};

class SystemRandom final : public SessionRandom {
public:
    void fill(std::span<std::uint8_t> out) override {
        if (RAND_bytes(out.data(), static_cast<int>(out.size())) == 1) return;
        // The operating system's generator failed: fall back to the standard device rather than fail.
        std::random_device device;
        for (auto& byte : out) byte = static_cast<std::uint8_t>(device());
    }
};

}  // namespace

std::shared_ptr<SessionClock> system_session_clock() {
    static const auto clock = std::make_shared<SystemClock>();
    return clock;
}

std::shared_ptr<SessionRandom> system_session_random() {
    static const auto random = std::make_shared<SystemRandom>();
    return random;
}

}  // namespace quillmere::cockatrice::connection
