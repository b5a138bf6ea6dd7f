#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "cockatrice/connection/async_primitives.hpp"
#include "cockatrice/connection/session_records.hpp"

namespace quillmere::cockatrice::connection {

/// The requests a command sends to the session task; each but Disconnect carries its one-shot reply.
namespace request {
struct Login {
    LoginCredentials credentials;
    OneShotSender<AuthenticatedUser> reply;
};
struct Register {
    RegistrationRequest registration;
    OneShotSender<RegistrationResult> reply;
};
struct Activate {
    ActivationRequest activation;
    OneShotSender<ActivationResult> reply;
};
struct ListRooms {
    OneShotSender<std::vector<RoomSummary>> reply;
};
struct JoinRoom {
    std::uint32_t roomId = 0;
    OneShotSender<RoomSession> reply;
};
struct LeaveRoom {
    std::uint32_t roomId = 0;
    OneShotSender<void> reply;
};
struct SendRoomMessage {
    std::uint32_t roomId = 0;
    std::string message;
    OneShotSender<void> reply;
};
struct JoinGame {
    std::uint32_t roomId = 0;
    std::int32_t gameId = 0;
    std::string password;
    bool spectator = false;
    OneShotSender<GameJoinResult> reply;
};
struct Disconnect {};
}  // namespace request

using SessionRequest = std::variant<request::Login, request::Register, request::Activate, request::ListRooms, request::JoinRoom,
                                    request::LeaveRoom, request::SendRoomMessage, request::JoinGame, request::Disconnect>;

/// Room for this many requests; a sender that finds the queue full waits.
inline constexpr std::size_t request_queue_capacity = 8;

using RequestQueue = BoundedQueue<SessionRequest>;
using RequestSender = RequestQueue::Sender;
using RequestReceiver = RequestQueue::Receiver;

/// What a session task shares with whoever holds its handle: its end, and whether it has been
/// replaced by a newer session (a replaced session publishes nothing more).
class SessionControl {
public:
    void mark_superseded() noexcept { superseded_.store(true, std::memory_order_release); }
    [[nodiscard]] bool superseded() const noexcept { return superseded_.load(std::memory_order_acquire); }

    /// Called once by the task when it has released everything.
    void mark_ended() {
        std::lock_guard lock(mutex_);
        ended_ = true;
        waiters_.notify_all();
    }
    [[nodiscard]] bool ended() const {
        std::lock_guard lock(mutex_);
        return ended_;
    }
    /// Waits until the task has ended.
    net::awaitable<void> wait_ended() {
        const auto executor = co_await net::this_coro::executor;
        for (;;) {
            std::shared_ptr<Signal> signal;
            {
                std::lock_guard lock(mutex_);
                if (ended_) co_return;
                signal = std::make_shared<Signal>(executor);
                waiters_.add(signal);
            }
            co_await signal->wait();
        }
    }

private:
    std::atomic<bool> superseded_{false};
    mutable std::mutex mutex_;
    bool ended_ = false;
    WaiterList waiters_;
};

/// The request sender and the task handle of a live session.
struct SessionHandle {
    RequestSender sender;
    std::shared_ptr<SessionControl> task;
};

}  // namespace quillmere::cockatrice::connection
