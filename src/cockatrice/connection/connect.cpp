#include "cockatrice/connection/connect.hpp"

#include "cockatrice/connection/session_task.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace quillmere::cockatrice::connection {

namespace {

net::awaitable<std::expected<ServerSummary, CockatriceError>> connect_body(const CockatriceConnectionState& state,
                                                                           ServerProfile profile, ConnectSettings settings) {
    co_await disconnect_session(state);
    publish_status(state, phase::connecting, std::nullopt, std::nullopt, std::nullopt);

    auto connected = co_await connect_and_identify(std::move(profile), settings.connect);
    if (!connected) {
        publish_error(state, connected.error().text());
        co_return std::unexpected(std::move(connected.error()));
    }
    ServerSummary summary = connected->summary;
    if (!summary.compatible) {
        publish_status(state, phase::incompatible, std::nullopt, summary, std::nullopt);
        // Dropped without the closing handshake: an incompatible server gets no close message.
        connected->transport.reset();
        co_return summary;
    }
    publish_status(state, phase::connected, std::nullopt, summary, std::nullopt);

    auto [sender, receiver] = RequestQueue::make(request_queue_capacity);
    auto control = start_session_task(std::move(connected->transport), summary, parts_of(state), std::move(receiver),
                                      std::move(settings.session));

    std::optional<SessionHandle> replaced;
    {
        auto guard = co_await state.session->lock.lock();
        // Another connect stored its session since our opening disconnect: that session is
        // replaced; it is told to stop and publishes nothing more.
        if (state.session->handle) {
            replaced = std::move(state.session->handle);
            // Marked while the slot is still held, so it cannot publish once it is out of the slot.
            replaced->task->mark_superseded();
        }
        state.session->handle = SessionHandle{std::move(sender), std::move(control)};
    }
    if (replaced) replaced->sender.close();
    co_return summary;
}

net::awaitable<std::expected<ServerSummary, CockatriceError>> probe_body(const CockatriceConnectionState& state,
                                                                         ServerProfile profile, ConnectOptions options) {
    publish_status(state, phase::probing, std::nullopt, std::nullopt, std::nullopt);
    auto connected = co_await connect_and_identify(std::move(profile), std::move(options));
    if (!connected) {
        publish_error(state, connected.error().text());
        co_return std::unexpected(std::move(connected.error()));
    }
    // Transport operations start on the transport's own strand.
    auto& transport = *connected->transport;
    auto strand = transport.get_executor();
    auto closing = close_transport(transport);
    co_await net::co_spawn(strand, std::move(closing), net::use_awaitable);
    connected->transport.reset();
    const auto& summary = connected->summary;
    publish_status(state, summary.compatible ? phase::reachable : phase::incompatible, std::nullopt, summary, std::nullopt);
    co_return summary;
}

}  // namespace

net::awaitable<std::expected<ServerSummary, CockatriceError>> connect_session(const CockatriceConnectionState& state,
                                                                              ServerProfile profile, ConnectSettings settings) {
    return connect_body(state, std::move(profile), std::move(settings));
}

net::awaitable<std::expected<ServerSummary, CockatriceError>> probe_server(const CockatriceConnectionState& state,
                                                                           ServerProfile profile, ConnectOptions options) {
    return probe_body(state, std::move(profile), std::move(options));
}

net::awaitable<void> disconnect_session(const CockatriceConnectionState& state) {
    {
        auto guard = co_await state.session->lock.lock();
        auto handle = std::exchange(state.session->handle, std::nullopt);
        if (handle) {
            // A session that has already ended gives the request back unsent; that is fine.
            SessionRequest disconnect(request::Disconnect{});
            co_await handle->sender.send(std::move(disconnect));
            co_await handle->task->wait_ended();
        }
        // The slot stays locked until the old task has ended, so session commands wait for us.
    }
    auto server = current_last_server(*state.status);
    set_live_room(state, std::nullopt);
    publish_status(state, phase::offline, std::nullopt, std::move(server), std::nullopt);
}

}  // namespace quillmere::cockatrice::connection
