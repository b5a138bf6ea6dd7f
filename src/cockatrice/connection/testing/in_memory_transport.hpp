#pragma once

#include <deque>
#include <expected>
#include <memory>
#include <optional>
#include <vector>

#include "cockatrice/connection/async_primitives.hpp"
#include "cockatrice/connection/session_environment.hpp"
#include "cockatrice/protocol/transport.hpp"

namespace quillmere::cockatrice::connection::testing {

/// The server's side of an in-memory connection, as a test sees it: what the client sent, and
/// what the server says next. Use it from the thread that runs the session's executor.
class InMemoryPeer {
public:
    explicit InMemoryPeer(net::any_io_executor executor) : readable_(std::make_shared<Signal>(executor)) {}

    /// Hands one message to the client's next read.
    void push(ServerMessage message);
    /// The client's next read (after the queued messages) fails with this error.
    void fail_reads(CockatriceError error);
    /// From now on every send waits until its deadline and then fails, as with a peer that stopped reading.
    void stop_reading() { stopped_reading_ = true; }
    /// Every send fails at once with this error.
    void fail_sends(CockatriceError error) { send_failure_ = std::move(error); }

    [[nodiscard]] const std::vector<CommandContainer>& sent() const { return sent_; }
    [[nodiscard]] int close_calls() const { return close_calls_; }
    [[nodiscard]] bool released() const { return released_; }

private:
    friend class InMemoryTransport;
    std::deque<std::expected<ServerMessage, CockatriceError>> to_client_;
    std::shared_ptr<Signal> readable_;
    std::vector<CommandContainer> sent_;
    bool stopped_reading_ = false;
    std::optional<CockatriceError> send_failure_;
    int close_calls_ = 0;
    bool released_ = false;
};

/// A transport whose server is an InMemoryPeer; send deadlines count on the given clock.
class InMemoryTransport final : public CockatriceTransport {
public:
    InMemoryTransport(net::any_io_executor executor, std::shared_ptr<InMemoryPeer> peer, std::shared_ptr<SessionClock> clock,
                      TransportKind kind = TransportKind::Tcp)
        : executor_(std::move(executor)), peer_(std::move(peer)), clock_(std::move(clock)), kind_(kind) {}
    ~InMemoryTransport() override { peer_->released_ = true; }

    [[nodiscard]] TransportKind kind() const noexcept override { return kind_; }
    [[nodiscard]] net::any_io_executor get_executor() const override { return executor_; }
    net::awaitable<std::expected<void, CockatriceError>> send(const CommandContainer& container,
                                                              Clock::time_point deadline) override;
    net::awaitable<std::expected<ServerMessage, CockatriceError>> read() override;
    net::awaitable<void> close() override;

private:
    net::any_io_executor executor_;
    std::shared_ptr<InMemoryPeer> peer_;
    std::shared_ptr<SessionClock> clock_;
    TransportKind kind_;
};

}  // namespace quillmere::cockatrice::connection::testing
