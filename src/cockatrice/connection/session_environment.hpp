#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

namespace quillmere::cockatrice::connection {

namespace net = boost::asio;

class Signal;

/// Calls back once its time has come; setting a new time replaces the old one. Destroying it
/// drops whatever was set.
class SessionAlarm {
public:
    using time_point = std::chrono::steady_clock::time_point;
    virtual ~SessionAlarm() = default;
    virtual void set(time_point at) = 0;
};

/// The session's source of time. Production uses the monotonic clock; tests drive a manual one
/// so that deadlines and keep-alive are checked without waiting.
class SessionClock {
public:
    using time_point = std::chrono::steady_clock::time_point;
    virtual ~SessionClock() = default;
    [[nodiscard]] virtual time_point now() const = 0;
    /// Completes once now() has reached `at`; cancellable through the coroutine's cancellation slot.
    virtual net::awaitable<void> wait_until(time_point at) = 0;
    /// An alarm that notifies `wake` (on `executor`) when the time it is set to has come.
    virtual std::unique_ptr<SessionAlarm> make_alarm(net::any_io_executor executor, std::shared_ptr<Signal> wake) = 0;
};

/// The session's source of randomness (the branch each pass starts at, client ids, salts).
class SessionRandom {
public:
    virtual ~SessionRandom() = default;
    virtual void fill(std::span<std::uint8_t> out) = 0;
};

std::shared_ptr<SessionClock> system_session_clock();
std::shared_ptr<SessionRandom> system_session_random();

/// What a session task is given besides its transport and state.
struct SessionEnvironment {
    std::shared_ptr<SessionClock> clock = system_session_clock();
    std::shared_ptr<SessionRandom> random = system_session_random();
    /// How long one send may take before the peer counts as no longer reading.
    std::chrono::milliseconds send_time_limit{10'000};
    /// The id of the session's first command; ids then count up and wrap to 1.
    std::uint64_t first_command_id = 1;
};

}  // namespace quillmere::cockatrice::connection
