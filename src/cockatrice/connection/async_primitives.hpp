#pragma once

// Small waiting primitives for coroutines on any executor: a wake-up signal, a mutex, a one-shot
// reply channel and a bounded queue that closes when its last sender or its receiver goes away.
// Waiting never blocks a worker thread; the std::mutex inside is held only for bookkeeping.

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>

#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quillmere::cockatrice::connection {

namespace net = boost::asio;

/// A sticky wake-up for one waiter: a notify that comes before the wait is kept, so a waiter that
/// checks its condition, then waits, never misses a change. Spurious wake-ups are allowed.
/// A notify from any thread is carried out on the waiter's executor, so the wait completes there
/// (a wait raced against other operations must not complete on a foreign thread).
class Signal {
    using Channel = net::experimental::concurrent_channel<void(boost::system::error_code)>;

public:
    explicit Signal(const net::any_io_executor& executor)
        : executor_(executor), channel_(std::make_shared<Channel>(executor, 1)) {}
    void notify() {
        net::post(executor_, [channel = channel_] { channel->try_send(boost::system::error_code{}); });
    }
    /// Completes when notified (or at once when a notify is pending); cancellable.
    template <typename Token>
    auto async_wait(Token&& token) {
        return channel_->async_receive(std::forward<Token>(token));
    }
    net::awaitable<void> wait() { co_await channel_->async_receive(net::as_tuple(net::use_awaitable)); }

private:
    net::any_io_executor executor_;
    std::shared_ptr<Channel> channel_;
};

/// Wakes every registered waiter; each rechecks its own condition.
class WaiterList {
public:
    void add(std::shared_ptr<Signal> signal) { waiters_.push_back(std::move(signal)); }
    void notify_all() {
        for (auto& waiter : waiters_) waiter->notify();
        waiters_.clear();
    }

private:
    std::vector<std::shared_ptr<Signal>> waiters_;
};

/// An asynchronous mutex. A waiting coroutine suspends instead of blocking its thread; the lock is
/// released by the guard, also when the holder is abandoned.
class AsyncMutex {
public:
    class Guard {
    public:
        Guard() = default;
        explicit Guard(AsyncMutex* mutex) : mutex_(mutex) {}
        Guard(Guard&& other) noexcept : mutex_(std::exchange(other.mutex_, nullptr)) {}
        Guard& operator=(Guard&& other) noexcept {
            if (this != &other) {
                release();
                mutex_ = std::exchange(other.mutex_, nullptr);
            }
            return *this;
        }
        ~Guard() { release(); }
        void release() {
            if (mutex_) std::exchange(mutex_, nullptr)->unlock();
        }

    private:
        AsyncMutex* mutex_ = nullptr;
    };

    net::awaitable<Guard> lock() {
        const auto executor = co_await net::this_coro::executor;
        for (;;) {
            std::shared_ptr<Signal> signal;
            {
                std::lock_guard lock(mutex_);
                if (!locked_) {
                    locked_ = true;
                    co_return Guard(this);
                }
                signal = std::make_shared<Signal>(executor);
                waiters_.add(signal);
            }
            co_await signal->wait();
        }
    }

    bool try_lock() {
        std::lock_guard lock(mutex_);
        if (locked_) return false;
        locked_ = true;
        return true;
    }

private:
    void unlock() {
        std::lock_guard lock(mutex_);
        locked_ = false;
        waiters_.notify_all();
    }

    std::mutex mutex_;
    bool locked_ = false;
    WaiterList waiters_;
};

/// The answer of a one-shot reply: the success value or a finished failure sentence.
template <typename T>
using Reply = std::expected<T, std::string>;

template <typename T>
class OneShotReceiver;

namespace detail {
template <typename T>
struct OneShotState {
    std::mutex mutex;
    std::optional<Reply<T>> value;
    bool sender_gone = false;
    std::shared_ptr<Signal> waiter;
};
}  // namespace detail

/// The sending half of a one-shot reply; releasing it unanswered tells the receiver the session
/// ended before the request completed.
template <typename T>
class OneShotSender {
public:
    OneShotSender() = default;
    explicit OneShotSender(std::shared_ptr<detail::OneShotState<T>> state) : state_(std::move(state)) {}
    OneShotSender(OneShotSender&&) noexcept = default;
    OneShotSender& operator=(OneShotSender&& other) noexcept {
        if (this != &other) {
            release();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    ~OneShotSender() { release(); }

    /// Answers once; an answer nobody waits for any more is dropped.
    void send(Reply<T> reply) {
        if (!state_) return;
        auto state = std::move(state_);
        std::shared_ptr<Signal> waiter;
        {
            std::lock_guard lock(state->mutex);
            state->value = std::move(reply);
            state->sender_gone = true;
            waiter = state->waiter;
        }
        if (waiter) waiter->notify();
    }
    [[nodiscard]] bool valid() const noexcept { return state_ != nullptr; }

private:
    void release() {
        if (!state_) return;
        auto state = std::move(state_);
        std::shared_ptr<Signal> waiter;
        {
            std::lock_guard lock(state->mutex);
            state->sender_gone = true;
            waiter = state->waiter;
        }
        if (waiter) waiter->notify();
    }

    std::shared_ptr<detail::OneShotState<T>> state_;
};

/// The waiting half: nullopt when the sender was released without an answer.
template <typename T>
class OneShotReceiver {
public:
    explicit OneShotReceiver(std::shared_ptr<detail::OneShotState<T>> state) : state_(std::move(state)) {}

    net::awaitable<std::optional<Reply<T>>> receive() {
        const auto executor = co_await net::this_coro::executor;
        for (;;) {
            std::shared_ptr<Signal> signal;
            {
                std::lock_guard lock(state_->mutex);
                if (state_->value) co_return std::exchange(state_->value, std::nullopt);
                if (state_->sender_gone) co_return std::nullopt;
                if (!state_->waiter) state_->waiter = std::make_shared<Signal>(executor);
                signal = state_->waiter;
            }
            co_await signal->wait();
        }
    }

private:
    std::shared_ptr<detail::OneShotState<T>> state_;
};

template <typename T>
std::pair<OneShotSender<T>, OneShotReceiver<T>> make_one_shot() {
    auto state = std::make_shared<detail::OneShotState<T>>();
    return {OneShotSender<T>(state), OneShotReceiver<T>(state)};
}

/// A bounded first-in first-out queue with one receiver. Senders wait for room; the queue counts as
/// closed for the receiver once every sender is gone, and for the senders once the receiver is gone.
template <typename T>
class BoundedQueue {
    struct Shared {
        explicit Shared(std::size_t capacity) : capacity(capacity) {}
        std::mutex mutex;
        std::size_t capacity;
        std::deque<T> items;
        bool receiver_gone = false;
        bool senders_gone = false;
        std::shared_ptr<Signal> item_waiter;
        WaiterList room_waiters;
    };

    // Every copy of a Sender shares one token; the last copy to go closes the queue for the receiver.
    struct SenderToken {
        std::shared_ptr<Shared> shared;
        ~SenderToken() {
            std::shared_ptr<Signal> waiter;
            {
                std::lock_guard lock(shared->mutex);
                shared->senders_gone = true;
                waiter = shared->item_waiter;
            }
            if (waiter) waiter->notify();
        }
    };

public:
    class Sender {
    public:
        Sender() = default;
        explicit Sender(std::shared_ptr<SenderToken> token) : token_(std::move(token)) {}
        [[nodiscard]] bool valid() const noexcept { return token_ != nullptr; }

        /// Queues the item, waiting for room while the queue is full. Gives the item back when the
        /// receiver is gone, so the caller releases it unsent.
        net::awaitable<std::optional<T>> send(T item) {
            const auto executor = co_await net::this_coro::executor;
            for (;;) {
                std::shared_ptr<Signal> signal;
                std::shared_ptr<Signal> item_waiter;
                {
                    auto& shared = *token_->shared;
                    std::lock_guard lock(shared.mutex);
                    if (shared.receiver_gone) co_return std::optional<T>(std::move(item));
                    if (shared.items.size() < shared.capacity) {
                        shared.items.push_back(std::move(item));
                        item_waiter = shared.item_waiter;
                    } else {
                        signal = std::make_shared<Signal>(executor);
                        shared.room_waiters.add(signal);
                    }
                }
                if (!signal) {
                    if (item_waiter) item_waiter->notify();
                    co_return std::nullopt;
                }
                co_await signal->wait();
            }
        }

        /// Queues without waiting; false when the queue is full or the receiver is gone.
        bool try_send(T& item) {
            std::shared_ptr<Signal> item_waiter;
            {
                auto& shared = *token_->shared;
                std::lock_guard lock(shared.mutex);
                if (shared.receiver_gone || shared.items.size() >= shared.capacity) return false;
                shared.items.push_back(std::move(item));
                item_waiter = shared.item_waiter;
            }
            if (item_waiter) item_waiter->notify();
            return true;
        }

        /// Closes the queue for the receiver at once, whatever other copies of the sender exist;
        /// items already queued are still delivered.
        void close() {
            if (!token_) return;
            auto& shared = *token_->shared;
            std::shared_ptr<Signal> waiter;
            {
                std::lock_guard lock(shared.mutex);
                shared.senders_gone = true;
                waiter = shared.item_waiter;
            }
            if (waiter) waiter->notify();
        }

    private:
        std::shared_ptr<SenderToken> token_;
    };

    class Receiver {
    public:
        Receiver() = default;
        explicit Receiver(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
        Receiver(Receiver&&) noexcept = default;
        Receiver& operator=(Receiver&&) noexcept = default;
        ~Receiver() { close(); }

        /// Registers the signal that is notified when an item arrives or the last sender goes.
        void set_waiter(std::shared_ptr<Signal> signal) {
            std::lock_guard lock(shared_->mutex);
            shared_->item_waiter = std::move(signal);
        }
        /// An item waits, or every sender is gone.
        [[nodiscard]] bool ready() const {
            std::lock_guard lock(shared_->mutex);
            return !shared_->items.empty() || shared_->senders_gone;
        }
        /// The oldest item; nullopt when none waits.
        std::optional<T> try_receive() {
            std::optional<T> item;
            {
                std::lock_guard lock(shared_->mutex);
                if (shared_->items.empty()) return std::nullopt;
                item.emplace(std::move(shared_->items.front()));
                shared_->items.pop_front();
                shared_->room_waiters.notify_all();
            }
            return item;
        }
        [[nodiscard]] bool closed_by_senders() const {
            std::lock_guard lock(shared_->mutex);
            return shared_->items.empty() && shared_->senders_gone;
        }
        /// Refuses further items and releases those still queued (their replies go unanswered).
        void close() {
            if (!shared_) return;
            std::deque<T> dropped;
            {
                std::lock_guard lock(shared_->mutex);
                shared_->receiver_gone = true;
                dropped.swap(shared_->items);
                shared_->item_waiter.reset();
                shared_->room_waiters.notify_all();
            }
        }

    private:
        std::shared_ptr<Shared> shared_;
    };

    static std::pair<Sender, Receiver> make(std::size_t capacity) {
        auto shared = std::make_shared<Shared>(capacity);
        std::shared_ptr<SenderToken> token(new SenderToken{shared});
        return {Sender(std::move(token)), Receiver(std::move(shared))};
    }
};

}  // namespace quillmere::cockatrice::connection
