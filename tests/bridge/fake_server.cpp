/*
 * Runs a scripted test server on the loopback address. The constructor binds a free port, spawns
 * accept_loop on a private io_context, and runs that context on its own thread until destruction.
 * Each accepted socket gets its own serve coroutine, which wraps it in FramedTcp or
 * WebSocketChannel according to wire_ and performs the matching opening: an empty frame, a
 * WebSocket accept, or a TLS handshake followed by an accept. converse then sends one
 * identification message and loops: it reads a payload, decodes it as a command container, records
 * it under mutex_, and writes the script's reply. received_ is the only state the test thread also
 * touches.
 */
#include "fake_server.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <optional>

namespace quillmere::bridge::test {

namespace net = boost::asio;
namespace websocket = boost::beast::websocket;
using tcp = net::ip::tcp;
// Completion token that hands back the error code with the result instead of throwing, so every
// operation below checks ec and ends its coroutine quietly on failure.
constexpr auto token = net::as_tuple(net::use_awaitable);

namespace {

// TCP: a 4-byte big-endian length before each message.
struct FramedTcp {
    tcp::socket socket;

    // Reads the 4-byte header, then exactly length bytes. Any read error, including the peer
    // closing, yields nullopt. A zero length gives an empty vector, which serve treats as the
    // client's opening frame.
    net::awaitable<std::optional<std::vector<std::uint8_t>>> read() {
        std::uint8_t header[4];
        auto [ec, n] = co_await net::async_read(socket, net::buffer(header), token);
        if (ec) co_return std::nullopt;
        // Big-endian: header bytes 00 00 01 02 give a length of 258.
        const std::uint32_t length =
            (std::uint32_t{header[0]} << 24) | (std::uint32_t{header[1]} << 16) | (std::uint32_t{header[2]} << 8) | header[3];
        std::vector<std::uint8_t> payload(length);
        // An empty frame skips the second read and returns the empty vector.
        if (length) {
            std::tie(ec, n) = co_await net::async_read(socket, net::buffer(payload), token);
            if (ec) co_return std::nullopt;
        }
        co_return payload;
    }
    net::awaitable<bool> write(const std::vector<std::uint8_t>& payload) {
        const auto n = static_cast<std::uint32_t>(payload.size());
        // The header mirrors read, so a 258-byte payload is prefixed with 00 00 01 02.
        std::vector<std::uint8_t> frame{static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                                        static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
        frame.insert(frame.end(), payload.begin(), payload.end());
        // Header and payload go out in one write, so they are never interleaved with another write
        // on this socket.
        auto [ec, written] = co_await net::async_write(socket, net::buffer(frame), token);
        co_return !ec;
    }
    // Closes without any protocol farewell. Errors are ignored so drop itself never fails.
    void drop() {
        boost::system::error_code ignored;
        socket.shutdown(tcp::socket::shutdown_both, ignored);
        socket.close(ignored);
    }
};

// WebSocket, plain or over TLS: one binary message per protocol message.
template <class Stream>
struct WebSocketChannel {
    websocket::stream<Stream> ws;

    net::awaitable<std::optional<std::vector<std::uint8_t>>> read() {
        boost::beast::flat_buffer buffer;
        // async_read fills the buffer with one complete WebSocket message, however many frames it
        // arrived in.
        auto [ec, n] = co_await ws.async_read(buffer, token);
        if (ec) co_return std::nullopt;
        // A flat_buffer keeps its bytes contiguous, so one pointer and size cover the whole
        // message.
        const auto* bytes = static_cast<const std::uint8_t*>(buffer.data().data());
        co_return std::vector<std::uint8_t>(bytes, bytes + buffer.size());
    }
    net::awaitable<bool> write(const std::vector<std::uint8_t>& payload) {
        ws.binary(true);
        auto [ec, n] = co_await ws.async_write(net::buffer(payload), token);
        co_return !ec;
    }
    void drop() {
        boost::system::error_code ignored;
        // get_lowest_layer reaches the TCP socket under both the plain and the TLS stream, so the
        // same drop works for both. Neither a WebSocket close frame nor a TLS shutdown is sent.
        boost::beast::get_lowest_layer(ws).shutdown(tcp::socket::shutdown_both, ignored);
        boost::beast::get_lowest_layer(ws).close(ignored);
    }
};

tcp::acceptor loopback_acceptor(net::io_context& io) {
    tcp::acceptor acceptor(io);
    // Port 0 lets the system pick a free port, which the constructor reads back from
    // local_endpoint.
    const tcp::endpoint endpoint(net::ip::make_address("127.0.0.1"), 0);
    acceptor.open(endpoint.protocol());
    acceptor.bind(endpoint);
    acceptor.listen();
    return acceptor;
}

}  // namespace

EventServerIdentification identification(std::uint32_t protocol_version, bool hashing, std::string_view name) {
    EventServerIdentification id;
    id.server_name = name;
    id.server_version = "1.0";
    id.protocol_version = protocol_version;
    // Bit 1 of server_options carries the hashing flag; the version string is fixed.
    id.server_options = hashing ? 1 : 0;
    return id;
}

ServerMessage response_to(const CommandContainer& container, std::int32_t code) {
    ServerMessage message;
    // message_type 0 marks a response. The cmd_id is copied only when the container carries one.
    message.message_type = 0;
    auto& response = message.response.emplace();
    if (container.cmd_id) response.cmd_id = *container.cmd_id;
    response.response_code = code;
    return message;
}

// acceptor_ is built from io_ in the initializer list, which works because io_ is declared before
// acceptor_ in the class.
FakeServer::FakeServer(Wire wire, EventServerIdentification id, ServerScript script, net::ssl::context* tls)
    : wire_(wire), identification_(std::move(id)), script_(std::move(script)), tls_(tls), acceptor_(loopback_acceptor(io_)) {
    port_ = acceptor_.local_endpoint().port();
    // accept_loop is spawned before the thread starts, so io_.run has pending work and does not
    // return at once.
    net::co_spawn(io_, accept_loop(), net::detached);
    thread_ = std::thread([this] { io_.run(); });
}

FakeServer::~FakeServer() {
    // stop abandons every pending coroutine, including open conversations. The join makes sure the
    // thread is gone before members it uses are destroyed.
    io_.stop();
    thread_.join();
}

std::vector<CommandContainer> FakeServer::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

net::awaitable<void> FakeServer::accept_loop() {
    for (;;) {
        auto [ec, socket] = co_await acceptor_.async_accept(token);
        // The loop ends only when an accept fails.
        if (ec) co_return;
        net::co_spawn(io_, serve(std::move(socket)), net::detached);
    }
}

net::awaitable<void> FakeServer::serve(tcp::socket socket) {
    switch (wire_) {
    case Wire::tcp: {
        FramedTcp channel{std::move(socket)};
        auto opening = co_await channel.read();  // the client opens with an empty frame
        // If the first frame is missing or not empty, the socket is closed when channel leaves
        // scope, and no identification is sent.
        if (opening && opening->empty()) co_await converse(channel);
        break;
    }
    case Wire::ws: {
        WebSocketChannel<tcp::socket> channel{websocket::stream<tcp::socket>(std::move(socket))};
        auto [ec] = co_await channel.ws.async_accept(token);
        if (!ec) co_await converse(channel);
        break;
    }
    case Wire::wss: {
        using Tls = net::ssl::stream<tcp::socket>;
        WebSocketChannel<Tls> channel{websocket::stream<Tls>(std::move(socket), *tls_)};
        // tls_ is dereferenced here, so a wss server needs the context passed to the constructor.
        // A failed handshake ends serve.
        auto [handshake] = co_await channel.ws.next_layer().async_handshake(net::ssl::stream_base::server, token);
        if (handshake) break;
        auto [ec] = co_await channel.ws.async_accept(token);
        if (!ec) co_await converse(channel);
        break;
    }
    }
}

template <class Channel>
net::awaitable<void> FakeServer::converse(Channel& channel) {
    ServerMessage hello;
    // message_type 1 with a session event carries the identification. The server sends it before
    // reading anything, and the client waits for it.
    hello.message_type = 1;
    hello.session_event.emplace().server_identification = identification_;
    const auto hello_bytes = encode_server_message(hello);
    if (!co_await channel.write(hello_bytes)) co_return;
    for (;;) {
        auto payload = co_await channel.read();
        if (!payload) co_return;
        auto container = decode_command_container(*payload);
        // An undecodable payload ends the conversation; serve's channel then closes the socket.
        if (!container) co_return;
        {
            std::lock_guard lock(mutex_);
            // The container is recorded before the script runs, so received() lists it even when
            // the reply closes the connection.
            received_.push_back(*container);
        }
        // The script runs on the server thread without mutex_ held.
        const ServerReply reply = script_(*container);
        for (const auto& message : reply.messages) {
            const auto bytes = encode_server_message(message);
            if (!co_await channel.write(bytes)) co_return;
        }
        // The close happens only after every reply message has been written.
        if (reply.close) {
            channel.drop();
            co_return;
        }
    }
}

}  // namespace quillmere::bridge::test
