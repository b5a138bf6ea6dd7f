#pragma once

// Small Cockatrice servers on 127.0.0.1 for the transport tests, and the glue to run a client and a
// server coroutine to their end on one io_context.

#include "cockatrice/protocol/codec.hpp"
#include "cockatrice/protocol/frame.hpp"

#include <boost/asio.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <string>
#include <vector>

namespace quillmere::cockatrice::test {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace http = beast::http;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;
using error_code = boost::system::error_code;
inline constexpr auto token = net::as_tuple(net::use_awaitable);

// g++ 12 destroys a temporary argument of a coroutine call inside co_await twice: name them first.

/// Runs the coroutines on one io_context until all have finished; fails the test when one throws or
/// when they are not done within a generous guard (a hang, not a timing check).
template <class... Tasks>
void run_all(net::io_context& ioc, Tasks... tasks) {
    std::size_t remaining = sizeof...(tasks);
    std::exception_ptr failure;
    auto const done = [&](std::exception_ptr e) {
        if (e && !failure) failure = e;
        --remaining;
    };
    (net::co_spawn(ioc, std::move(tasks), done), ...);
    ioc.run_for(std::chrono::seconds(30));
    EXPECT_EQ(remaining, 0u) << "a loopback step did not finish";
    if (failure) std::rethrow_exception(failure);
}

inline tcp::acceptor loopback_listener(net::io_context& ioc, int backlog = net::socket_base::max_listen_connections,
                                       const char* address = "127.0.0.1") {
    tcp::acceptor acceptor(ioc);
    tcp::endpoint const endpoint(net::ip::make_address(address), 0);
    acceptor.open(endpoint.protocol());
    acceptor.bind(endpoint);
    acceptor.listen(backlog);
    return acceptor;
}

inline ServerMessage identification(std::uint32_t protocol_version = 14, const char* name = "Loopback") {
    ServerMessage m;
    m.message_type = 1;
    auto& id = m.session_event.emplace().server_identification.emplace();
    id.server_name = name;
    id.server_version = "1.0";
    id.protocol_version = protocol_version;
    id.server_options = 1;
    return m;
}

inline ServerMessage room_say(const char* text) {
    ServerMessage m;
    auto& ev = m.room_event.emplace();
    ev.room_id = 1;
    ev.room_say.emplace().message = text;
    return m;
}

/// Reads one frame the way a server does: 4-byte length, then the payload.
inline net::awaitable<std::vector<std::uint8_t>> read_frame(tcp::socket& socket) {
    std::array<std::uint8_t, 4> header{};
    co_await net::async_read(socket, net::buffer(header), net::use_awaitable);
    std::uint32_t const n =
        (std::uint32_t{header[0]} << 24) | (std::uint32_t{header[1]} << 16) | (std::uint32_t{header[2]} << 8) | header[3];
    std::vector<std::uint8_t> payload(n);
    if (n) co_await net::async_read(socket, net::buffer(payload), net::use_awaitable);
    co_return payload;
}

inline net::awaitable<void> write_raw(tcp::socket& socket, std::vector<std::uint8_t> bytes) {
    co_await net::async_write(socket, net::buffer(bytes), net::use_awaitable);
}

inline net::awaitable<void> write_frame(tcp::socket& socket, const ServerMessage& message) {
    auto frame = *encode_frame(encode_server_message(message));
    co_await write_raw(socket, std::move(frame));
}

/// Reads until the client ends the stream; returns every byte received.
inline net::awaitable<std::vector<std::uint8_t>> read_to_end(tcp::socket& socket) {
    std::vector<std::uint8_t> all;
    std::array<std::uint8_t, 4096> chunk;
    for (;;) {
        auto [ec, n] = co_await socket.async_read_some(net::buffer(chunk), token);
        all.insert(all.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
        if (ec) co_return all;
    }
}

inline std::vector<std::uint8_t> bytes_of(beast::flat_buffer const& buffer) {
    auto const data = buffer.cdata();
    auto const* p = static_cast<const std::uint8_t*>(data.data());
    return std::vector<std::uint8_t>(p, p + data.size());
}

}  // namespace quillmere::cockatrice::test
