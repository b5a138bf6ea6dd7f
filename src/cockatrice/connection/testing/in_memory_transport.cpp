/*
 * Carries a session's traffic through an InMemoryPeer's queue instead of a socket. The peer's push
 * and fail_reads queue a result and notify its readable signal; read hands out queued results in
 * order and waits on that signal when the queue is empty; send records each container or fails as
 * the peer was told; close only counts calls.
 */
#include "cockatrice/connection/testing/in_memory_transport.hpp"

#include <boost/asio/this_coro.hpp>

namespace quillmere::cockatrice::connection::testing {

void InMemoryPeer::push(ServerMessage message) {
    to_client_.emplace_back(std::move(message));
    readable_->notify();
}

void InMemoryPeer::fail_reads(CockatriceError error) {
    to_client_.emplace_back(std::unexpected(std::move(error)));
    readable_->notify();
}

net::awaitable<std::expected<void, CockatriceError>> InMemoryTransport::send(const CommandContainer& container,
                                                                             Clock::time_point deadline) {
    if (peer_->send_failure_) co_return std::unexpected(*peer_->send_failure_);
    // A peer that stopped reading holds the send until its deadline on the given clock, so a test
    // advances that clock to make the send time out.
    if (peer_->stopped_reading_) {
        co_await clock_->wait_until(deadline);
        co_return std::unexpected(CockatriceError(CockatriceError::Io{"Connection timed out"}));
    }
    peer_->sent_.push_back(container);
    co_return std::expected<void, CockatriceError>{};
}

net::awaitable<std::expected<ServerMessage, CockatriceError>> InMemoryTransport::read() {
    for (;;) {
        if (!peer_->to_client_.empty()) {
            auto next = std::move(peer_->to_client_.front());
            peer_->to_client_.pop_front();
            co_return next;
        }
        co_await peer_->readable_->wait();
        // Checked after each wake, so a cancelled read ends with an error instead of waiting on
        // the signal again.
        if ((co_await net::this_coro::cancellation_state).cancelled() != net::cancellation_type::none)
            co_return std::unexpected(CockatriceError(CockatriceError::Io{"Operation canceled"}));
    }
}

net::awaitable<void> InMemoryTransport::close() {
    ++peer_->close_calls_;
    co_return;
}

}  // namespace quillmere::cockatrice::connection::testing
