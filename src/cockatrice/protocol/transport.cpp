#include "cockatrice/protocol/transport.hpp"

#include "cockatrice/protocol/codec.hpp"
#include "cockatrice/protocol/frame.hpp"
#include "cockatrice/protocol/server_host.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <openssl/crypto.h>

#include <array>
#include <deque>
#include <optional>

namespace quillmere::cockatrice {

// g++ 12 destroys a temporary twice when it is an argument of a coroutine call written inside a
// co_await expression, so every such argument below is a named object.

namespace {

// Sent commands can carry a password or its hash: the encoded bytes are wiped before they are freed.
struct WipeOnExit {
    std::vector<std::uint8_t>& bytes;
    ~WipeOnExit() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;
using Clock = CockatriceTransport::Clock;
using Strand = net::strand<net::any_io_executor>;
using error_code = boost::system::error_code;
using ReadResult = std::expected<ServerMessage, CockatriceError>;
using SendResult = std::expected<void, CockatriceError>;
constexpr auto token = net::as_tuple(net::use_awaitable);

// Payloads read ahead of the session's reads wait undecoded (a hostile frame decodes to many times
// its size). The reader stops reading once this many wait, or once their bytes reach one maximum
// frame; a payload that arrives complete is always queued, so nothing is lost.
constexpr std::size_t inbox_high_water = 32;
constexpr std::size_t inbox_byte_budget = max_incoming_frame;
// Each socket read takes at most this many bytes.
constexpr std::size_t read_chunk = 8192;

std::string timed_out_text() { return error_code(net::error::timed_out).message(); }

/// Runs `op`, but when the deadline passes first calls `abort` (which closes the connection, so
/// an operation without cancellation support ends at once too). Nothing means the deadline won.
template <class T, class Abort>
net::awaitable<std::optional<T>> before_deadline(net::awaitable<T> op, Clock::time_point deadline, Abort abort) {
    using namespace net::experimental::awaitable_operators;
    net::steady_timer timer(co_await net::this_coro::executor, deadline);
    auto watchdog = [](net::steady_timer& t, Abort on_expiry) -> net::awaitable<void> {
        auto [ec] = co_await t.async_wait(token);
        if (!ec) on_expiry();
    };
    auto guard = watchdog(timer, std::move(abort));
    auto result = co_await (std::move(op) || std::move(guard));
    if (result.index() == 0) co_return std::get<0>(std::move(result));
    co_return std::nullopt;
}

/// Whole payloads from the connection's reader, waiting for the session's reads.
struct Inbox {
    explicit Inbox(const Strand& strand) : ready(strand, Clock::time_point::max()), space(strand, Clock::time_point::max()) {}

    std::deque<Payload> items;
    std::size_t bytes = 0;  // the payloads' total size
    std::optional<CockatriceError> final_error;  // the connection failed with this, after the items
    net::steady_timer ready;  // cancelled to wake a waiting read
    net::steady_timer space;  // cancelled to wake a waiting reader
    bool stopped = false;  // the reader must stop: released, or failed

    [[nodiscard]] bool full() const noexcept { return items.size() >= inbox_high_water || bytes >= inbox_byte_budget; }

    void push(Payload payload) {
        if (final_error) return;
        bytes += payload.size();
        items.push_back(std::move(payload));
        ready.cancel();
    }
    void finish(CockatriceError error) {
        if (final_error) return;
        final_error = std::move(error);
        ready.cancel();
    }
    /// A payload the session took failed to decode: that is the connection's last word.
    void fail_now(CockatriceError error) {
        items.clear();
        bytes = 0;
        final_error = std::move(error);
        stopped = true;
        space.cancel();
    }
    net::awaitable<void> wait_for_space() {
        while (full() && !stopped) co_await space.async_wait(token);
    }
};

/// Takes the next payload from the inbox and decodes it. A read cancelled while it waits takes
/// nothing; taking and decoding happen without a suspension between them.
net::awaitable<ReadResult> take_from(Inbox& inbox) {
    for (;;) {
        if (!inbox.items.empty()) {
            Payload payload = std::move(inbox.items.front());
            inbox.items.pop_front();
            inbox.bytes -= payload.size();
            inbox.space.cancel();
            auto message = decode_server_message(payload);
            if (!message) {
                CockatriceError error = CockatriceError::Protobuf{std::move(message.error())};
                inbox.fail_now(error);
                co_return std::unexpected(std::move(error));
            }
            co_return std::move(*message);
        }
        if (inbox.final_error) co_return std::unexpected(*inbox.final_error);
        co_await inbox.ready.async_wait(token);
        auto const state = co_await net::this_coro::cancellation_state;
        if (state.cancelled() != net::cancellation_type::none)
            co_return std::unexpected(CockatriceError::Io{error_code(net::error::operation_aborted).message()});
    }
}

// ---- TCP ---------------------------------------------------------------------------------------

struct TcpState {
    explicit TcpState(const Strand& strand) : socket(strand), inbox(strand) {}

    tcp::socket socket;
    FrameDecoder decoder{max_incoming_frame};
    Inbox inbox;

    void abort() {
        inbox.stopped = true;
        inbox.space.cancel();
        error_code ignored;
        socket.close(ignored);
    }
};

/// The connection's one reader: splits frames and hands whole payloads over.
net::awaitable<void> tcp_reader(std::shared_ptr<TcpState> s) {
    std::array<std::uint8_t, read_chunk> buffer;
    for (;;) {
        co_await s->inbox.wait_for_space();
        if (s->inbox.stopped) co_return;
        auto [ec, n] = co_await s->socket.async_read_some(net::buffer(buffer), token);
        if (ec == net::error::eof || (!ec && n == 0)) {
            s->inbox.finish(CockatriceError::ClosedBeforeIdentification{});
            co_return;
        }
        if (ec) {
            s->inbox.finish(CockatriceError::Io{ec.message()});
            co_return;
        }
        auto payloads = s->decoder.decode_frames({buffer.data(), n});
        if (!payloads) {
            s->inbox.finish(CockatriceError::Frame{payloads.error()});
            co_return;
        }
        for (auto& payload : *payloads) {
            if (payload.empty()) continue;  // a zero-length frame carries nothing
            s->inbox.push(std::move(payload));
        }
    }
}

class TcpTransport final : public CockatriceTransport {
public:
    TcpTransport(Strand strand, std::shared_ptr<TcpState> state) : strand_(std::move(strand)), state_(std::move(state)) {
        net::co_spawn(strand_, tcp_reader(state_), net::detached);
    }
    ~TcpTransport() override {
        net::dispatch(strand_, [s = state_] { s->abort(); });
    }

    TransportKind kind() const noexcept override { return TransportKind::Tcp; }
    net::any_io_executor get_executor() const override { return strand_; }

    net::awaitable<SendResult> send(const CommandContainer& container, Clock::time_point deadline) override {
        auto payload = encode_command_container(container);
        auto frame = encode_frame(payload);
        OPENSSL_cleanse(payload.data(), payload.size());
        if (!frame) co_return std::unexpected(CockatriceError::Frame{frame.error()});
        co_return co_await write(std::move(*frame), deadline);
    }

    net::awaitable<ReadResult> read() override {
        auto state = state_;
        co_return co_await take_from(state->inbox);
    }

    /// Shuts down the sending direction; it does not wait, so it needs no time limit.
    net::awaitable<void> close() override {
        error_code ignored;
        state_->socket.shutdown(tcp::socket::shutdown_send, ignored);
        co_return;
    }

    /// Writes bytes whole before the deadline; a peer that stops reading fails it at the deadline.
    net::awaitable<SendResult> write(std::vector<std::uint8_t> bytes, Clock::time_point deadline) {
        auto state = state_;
        auto op = [](std::shared_ptr<TcpState> s,
                     std::vector<std::uint8_t> b) -> net::awaitable<std::tuple<error_code, std::size_t>> {
            WipeOnExit wipe{b};
            co_return co_await net::async_write(s->socket, net::buffer(b), token);
        };
        auto writing = op(state, std::move(bytes));
        auto const abort = [state] { state->abort(); };
        auto result = co_await before_deadline(std::move(writing), deadline, abort);
        if (!result) co_return std::unexpected(CockatriceError::Io{timed_out_text()});
        auto [ec, n] = *result;
        if (ec) co_return std::unexpected(CockatriceError::Io{ec.message()});
        co_return SendResult{};
    }

private:
    Strand strand_;
    std::shared_ptr<TcpState> state_;
};

// ---- WebSocket ---------------------------------------------------------------------------------

template <class Stream>
struct WsState {
    template <class... Args>
    WsState(const Strand& strand, Args&&... args) : ws(std::forward<Args>(args)...), inbox(strand) {}

    websocket::stream<Stream> ws;
    Inbox inbox;
    std::shared_ptr<ssl::context> tls;  // kept alive for the stream

    void abort() {
        inbox.stopped = true;
        inbox.space.cancel();
        error_code ignored;
        beast::get_lowest_layer(ws).socket().close(ignored);
    }
};

bool is_end_of_connection(const error_code& ec) {
    return ec == websocket::error::closed || ec == net::error::eof || ec == ssl::error::stream_truncated;
}

template <class Stream>
net::awaitable<void> ws_reader(std::shared_ptr<WsState<Stream>> s) {
    for (;;) {
        co_await s->inbox.wait_for_space();
        if (s->inbox.stopped) co_return;
        // Pings are answered with their payload inside the read; close frames end it.
        beast::flat_buffer buffer;
        auto [ec, n] = co_await s->ws.async_read(buffer, token);
        if (is_end_of_connection(ec)) {
            s->inbox.finish(CockatriceError::ClosedBeforeIdentification{});
            co_return;
        }
        if (ec) {
            s->inbox.finish(CockatriceError::WebSocket{ec.message()});
            co_return;
        }
        if (!s->ws.got_binary()) continue;  // text messages carry nothing for us
        auto const data = buffer.cdata();
        auto const* bytes = static_cast<const std::uint8_t*>(data.data());
        s->inbox.push(Payload(bytes, bytes + data.size()));
    }
}

template <class Stream>
class WsTransport final : public CockatriceTransport {
public:
    WsTransport(Strand strand, TransportKind kind, std::shared_ptr<WsState<Stream>> state,
                std::chrono::milliseconds close_timeout)
        : strand_(std::move(strand)), kind_(kind), state_(std::move(state)), close_timeout_(close_timeout) {
        state_->ws.binary(true);
        net::co_spawn(strand_, ws_reader(state_), net::detached);
    }
    ~WsTransport() override {
        net::dispatch(strand_, [s = state_] { s->abort(); });
    }

    TransportKind kind() const noexcept override { return kind_; }
    net::any_io_executor get_executor() const override { return strand_; }

    net::awaitable<SendResult> send(const CommandContainer& container, Clock::time_point deadline) override {
        auto state = state_;
        auto op = [](std::shared_ptr<WsState<Stream>> s,
                     std::vector<std::uint8_t> b) -> net::awaitable<std::tuple<error_code, std::size_t>> {
            WipeOnExit wipe{b};
            co_return co_await s->ws.async_write(net::buffer(b), token);
        };
        auto writing = op(state, encode_command_container(container));
        auto const abort = [state] { state->abort(); };
        auto result = co_await before_deadline(std::move(writing), deadline, abort);
        if (!result) co_return std::unexpected(CockatriceError::WebSocket{timed_out_text()});
        auto [ec, n] = *result;
        if (ec) co_return std::unexpected(CockatriceError::WebSocket{ec.message()});
        co_return SendResult{};
    }

    net::awaitable<ReadResult> read() override {
        auto state = state_;
        co_return co_await take_from(state->inbox);
    }

    net::awaitable<void> close() override {
        auto state = state_;
        auto op = [](std::shared_ptr<WsState<Stream>> s) -> net::awaitable<std::tuple<error_code>> {
            // A close message without status code or reason.
            co_return co_await s->ws.async_close(websocket::close_reason{}, token);
        };
        auto closing = op(state);
        auto const abort = [state] { state->abort(); };
        co_await before_deadline(std::move(closing), Clock::now() + close_timeout_, abort);
    }

private:
    Strand strand_;
    TransportKind kind_;
    std::shared_ptr<WsState<Stream>> state_;
    std::chrono::milliseconds close_timeout_;
};

// ---- Connecting --------------------------------------------------------------------------------

using Resolved = std::expected<tcp::resolver::results_type, error_code>;

/// Resolves with the system resolver; gives up waiting at the deadline (nothing), even though the
/// resolver's own call cannot be interrupted and finishes in the background.
net::awaitable<std::optional<Resolved>> resolve_before(Strand strand, std::string host, std::uint16_t port,
                                                       Clock::time_point deadline) {
    struct Shared {
        explicit Shared(const Strand& s) : done(s) {}
        std::optional<Resolved> result;
        net::steady_timer done;
    };
    auto shared = std::make_shared<Shared>(strand);
    shared->done.expires_at(deadline);
    net::co_spawn(
        strand,
        [](std::shared_ptr<Shared> sh, std::string h, std::uint16_t p) -> net::awaitable<void> {
            tcp::resolver resolver(co_await net::this_coro::executor);
            auto [ec, results] = co_await resolver.async_resolve(h, std::to_string(p), token);
            if (ec)
                sh->result.emplace(std::unexpected(ec));
            else
                sh->result.emplace(std::move(results));
            sh->done.cancel();
        }(shared, std::move(host), port),
        net::detached);
    if (!shared->result) co_await shared->done.async_wait(token);
    co_return shared->result;
}

/// Connects the socket to the first resolved address that accepts.
net::awaitable<std::tuple<error_code, tcp::endpoint>> connect_any(tcp::socket& socket, tcp::resolver::results_type results) {
    co_return co_await net::async_connect(socket, results, token);
}

// An operating-system error (refused, unreachable, reset, name not found) rather than a protocol one.
bool is_io_error(const error_code& ec) {
    auto const& cat = ec.category();
    return cat == boost::system::system_category() || cat == boost::system::generic_category() ||
           cat == net::error::get_netdb_category() || cat == net::error::get_addrinfo_category() ||
           cat == net::error::get_misc_category();
}

struct Opened {
    std::unique_ptr<CockatriceTransport> transport;
};

net::awaitable<std::expected<Opened, CockatriceError>> open_tcp(Strand strand, const ServerHost& server, std::uint16_t port,
                                                                const ConnectOptions& options, Clock::time_point identify_by) {
    auto const deadline = Clock::now() + options.connect_timeout;
    const std::string& host = server.host;
    auto resolved = co_await resolve_before(strand, server.lookup, port, deadline);
    if (!resolved) co_return std::unexpected(CockatriceError::ConnectTimeout{host, port});
    if (!*resolved) co_return std::unexpected(CockatriceError::ConnectFailed{host, port, resolved->error().message()});

    auto state = std::make_shared<TcpState>(strand);
    auto connecting = connect_any(state->socket, **resolved);
    auto const abort = [state] { state->abort(); };
    auto connected = co_await before_deadline(std::move(connecting), deadline, abort);
    if (!connected) co_return std::unexpected(CockatriceError::ConnectTimeout{host, port});
    if (auto const& [ec, endpoint] = *connected; ec)
        co_return std::unexpected(CockatriceError::ConnectFailed{host, port, ec.message()});

    error_code ec;
    state->socket.set_option(tcp::no_delay(true), ec);
    if (ec) co_return std::unexpected(CockatriceError::Io{ec.message()});

    auto transport = std::make_unique<TcpTransport>(strand, state);
    // The opening frame: an empty container, framed. Bounded by the identification deadline.
    auto opening = encode_frame(encode_command_container(CommandContainer{}));
    auto written = co_await transport->write(std::move(*opening), identify_by);
    if (!written) co_return std::unexpected(written.error());
    co_return Opened{std::move(transport)};
}

/// The connection failure of a WebSocket connect: I/O errors name the address, others the client.
CockatriceError ws_connect_error(const error_code& ec, const std::string& host, std::uint16_t port) {
    if (is_io_error(ec)) return CockatriceError::ConnectFailed{host, port, ec.message()};
    return CockatriceError::WebSocket{ec.message()};
}

std::shared_ptr<ssl::context> system_tls_context() {
    auto ctx = std::make_shared<ssl::context>(ssl::context::tls_client);
    ctx->set_default_verify_paths();
    ctx->set_verify_mode(ssl::verify_peer);
    return ctx;
}

template <class Stream>
net::awaitable<std::expected<Opened, CockatriceError>> open_ws(Strand strand, std::shared_ptr<WsState<Stream>> state,
                                                               TransportKind kind, const ServerHost& server, std::uint16_t port,
                                                               const ConnectOptions& options) {
    auto const deadline = Clock::now() + options.connect_timeout;
    const std::string& host = server.host;
    auto resolved = co_await resolve_before(strand, server.lookup, port, deadline);
    if (!resolved) co_return std::unexpected(CockatriceError::ConnectTimeout{host, port});
    if (!*resolved) co_return std::unexpected(CockatriceError::ConnectFailed{host, port, resolved->error().message()});

    auto abort = [state] { state->abort(); };
    auto& socket = beast::get_lowest_layer(state->ws).socket();
    auto connecting = connect_any(socket, **resolved);
    auto connected = co_await before_deadline(std::move(connecting), deadline, abort);
    if (!connected) co_return std::unexpected(CockatriceError::ConnectTimeout{host, port});
    if (auto const& [ec, endpoint] = *connected; ec) co_return std::unexpected(ws_connect_error(ec, host, port));

    if constexpr (!std::is_same_v<Stream, beast::tcp_stream>) {
        // Verification is set on the stream itself, whatever context was given: the chain must
        // lead to a trusted root and the certificate must name the host.
        auto& tls = state->ws.next_layer();
        // A name, not an address literal, is sent as the server name (SNI); both go without the
        // root's dot, as certificates name hosts.
        if (server.form == HostForm::Name && !SSL_set_tlsext_host_name(tls.native_handle(), server.name.c_str()))
            co_return std::unexpected(CockatriceError::WebSocket{"could not set the TLS server name"});
        tls.set_verify_mode(ssl::verify_peer);
        tls.set_verify_callback(ssl::host_name_verification(server.name));
        auto op = [](std::shared_ptr<WsState<Stream>> s) -> net::awaitable<std::tuple<error_code>> {
            co_return co_await s->ws.next_layer().async_handshake(ssl::stream_base::client, token);
        };
        auto shaking = op(state);
        auto shaken = co_await before_deadline(std::move(shaking), deadline, abort);
        if (!shaken) co_return std::unexpected(CockatriceError::ConnectTimeout{host, port});
        if (auto const& [hec] = *shaken; hec) co_return std::unexpected(ws_connect_error(hec, host, port));
    }

    // No subprotocol and no extra request headers (not even the client's own User-Agent).
    state->ws.set_option(websocket::stream_base::decorator(
        [](websocket::request_type& request) { request.erase(beast::http::field::user_agent); }));
    // The URL's host has no IPv6 zone: the zone names an interface of this machine, not the server.
    auto const url = websocket_url(kind, server.name, port);
    auto const authority = url.substr(url.find("://") + 3, url.rfind("/servatrice") - url.find("://") - 3);
    auto op = [](std::shared_ptr<WsState<Stream>> s, std::string a) -> net::awaitable<std::tuple<error_code>> {
        co_return co_await s->ws.async_handshake(a, "/servatrice", token);
    };
    auto upgrading = op(state, authority);
    auto upgraded = co_await before_deadline(std::move(upgrading), deadline, abort);
    if (!upgraded) co_return std::unexpected(CockatriceError::ConnectTimeout{host, port});
    if (auto const& [uec] = *upgraded; uec) co_return std::unexpected(ws_connect_error(uec, host, port));

    co_return Opened{std::make_unique<WsTransport<Stream>>(strand, kind, state, options.close_timeout)};
}

net::awaitable<std::expected<ConnectedTransport, CockatriceError>> connect_on_strand(Strand strand, ServerProfile profile,
                                                                                     ConnectOptions options) {
    auto const server = read_server_host(profile.host);
    if (!server) co_return std::unexpected(server.error());
    std::string const& host = server->host;
    TransportKind const kind = choose_transport(profile.transport, profile.port);
    auto const started = Clock::now();
    auto const identify_by = started + options.identification_timeout;

    std::expected<Opened, CockatriceError> opened = std::unexpected(CockatriceError::EmptyHost{});
    if (kind == TransportKind::Tcp) {
        opened = co_await open_tcp(strand, *server, profile.port, options, identify_by);
    } else if (kind == TransportKind::Ws) {
        auto state = std::make_shared<WsState<beast::tcp_stream>>(strand, strand);
        opened = co_await open_ws(strand, state, kind, *server, profile.port, options);
    } else {
        auto tls = options.tls_context ? options.tls_context : system_tls_context();
        auto state = std::make_shared<WsState<ssl::stream<beast::tcp_stream>>>(strand, strand, *tls);
        state->tls = tls;
        opened = co_await open_ws(strand, state, kind, *server, profile.port, options);
    }
    if (!opened) co_return std::unexpected(opened.error());
    auto transport = std::move(opened->transport);

    // Wait for the identification; whatever arrives before it is dropped. Returning early
    // releases the transport without a closing handshake.
    using namespace net::experimental::awaitable_operators;
    for (;;) {
        auto const now = Clock::now();
        if (now >= identify_by) co_return std::unexpected(CockatriceError::IdentificationTimeout{});
        net::steady_timer timer(strand, identify_by);
        auto reading = transport->read();
        auto waiting = timer.async_wait(net::use_awaitable);
        auto next = co_await (std::move(reading) || std::move(waiting));
        if (next.index() == 1) co_return std::unexpected(CockatriceError::IdentificationTimeout{});
        auto& message = std::get<0>(next);
        if (!message) co_return std::unexpected(message.error());
        if (message->session_event && message->session_event->server_identification) {
            auto summary =
                build_server_summary(host, profile.port, kind, started, *message->session_event->server_identification);
            co_return ConnectedTransport{std::move(transport), std::move(summary)};
        }
    }
}

}  // namespace

net::awaitable<std::expected<ConnectedTransport, CockatriceError>> connect_and_identify(ServerProfile profile,
                                                                                        ConnectOptions options) {
    auto strand = net::make_strand(co_await net::this_coro::executor);
    auto connecting = connect_on_strand(strand, std::move(profile), std::move(options));
    co_return co_await net::co_spawn(strand, std::move(connecting), net::use_awaitable);
}

net::awaitable<std::expected<void, CockatriceError>> send_command_container(CockatriceTransport& transport,
                                                                            const CommandContainer& container,
                                                                            CockatriceTransport::Clock::time_point deadline) {
    co_return co_await transport.send(container, deadline);
}

net::awaitable<std::expected<ServerMessage, CockatriceError>> read_server_message(CockatriceTransport& transport) {
    co_return co_await transport.read();
}

net::awaitable<void> close_transport(CockatriceTransport& transport) { co_await transport.close(); }

}  // namespace quillmere::cockatrice
