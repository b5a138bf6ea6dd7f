/*
 * Test helpers that speak the length-prefixed frame layout straight over a TCP socket. frame_of
 * and read_payload are the two halves of that layout, and write_raw sends any bytes as they stand.
 * The send_ and read_ pairs run the protocol codec on either side of them, so a test can exchange
 * whole ServerMessage or CommandContainer records, or hand-made bytes when it needs malformed
 * traffic. Every await uses wire_token, so a socket failure comes back as a false or an empty
 * optional rather than an exception.
 */
#pragma once

// Raw framed TCP for the fake servers and misbehaving clients of the loopback tests: written from
// the frame layout (a 4-byte big-endian length, then the payload), independent of the transports.

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "cockatrice/protocol/codec.hpp"

namespace quillmere::cockatrice::connection::test {

namespace net = boost::asio;
using tcp = net::ip::tcp;
// as_tuple turns each completion into an (error_code, bytes) tuple instead of throwing, which is
// why every caller below tests ec itself.
inline constexpr auto wire_token = net::as_tuple(net::use_awaitable);

inline std::vector<std::uint8_t> frame_of(const std::vector<std::uint8_t>& payload) {
    // The length goes out most significant byte first: a 300-byte payload gets the header 00 00 01
    // 2C, and an empty payload gets four zero bytes and nothing after them.
    const auto n = static_cast<std::uint32_t>(payload.size());
    std::vector<std::uint8_t> frame(4 + payload.size());
    frame[0] = static_cast<std::uint8_t>(n >> 24);
    frame[1] = static_cast<std::uint8_t>(n >> 16);
    frame[2] = static_cast<std::uint8_t>(n >> 8);
    frame[3] = static_cast<std::uint8_t>(n);
    std::copy(payload.begin(), payload.end(), frame.begin() + 4);
    return frame;
}

// async_write keeps writing until the whole buffer is sent or an error occurs, so true means every
// byte left.
inline net::awaitable<bool> write_raw(tcp::socket& socket, const std::vector<std::uint8_t>& bytes) {
    auto [ec, n] = co_await net::async_write(socket, net::buffer(bytes), wire_token);
    co_return !ec;
}

/// The next frame's payload, or nothing at the end of the stream or on an error.
inline net::awaitable<std::optional<std::vector<std::uint8_t>>> read_payload(tcp::socket& socket) {
    std::uint8_t header[4];
    // async_read waits for all four header bytes, so a peer that closes after sending part of a
    // header ends here with an error and the result is nullopt.
    auto [ec, n] = co_await net::async_read(socket, net::buffer(header), wire_token);
    if (ec) co_return std::nullopt;
    const std::uint32_t length =
        (std::uint32_t{header[0]} << 24) | (std::uint32_t{header[1]} << 16) | (std::uint32_t{header[2]} << 8) | header[3];
    std::vector<std::uint8_t> payload(length);
    // A zero length skips the second read and yields an empty payload, which differs from nullopt.
    if (length > 0) {
        std::tie(ec, n) = co_await net::async_read(socket, net::buffer(payload), wire_token);
        if (ec) co_return std::nullopt;
    }
    co_return payload;
}

inline net::awaitable<bool> send_message(tcp::socket& socket, const ServerMessage& message) {
    const auto frame = frame_of(encode_server_message(message));
    co_return co_await write_raw(socket, frame);
}

inline net::awaitable<bool> send_container(tcp::socket& socket, const CommandContainer& container) {
    const auto frame = frame_of(encode_command_container(container));
    co_return co_await write_raw(socket, frame);
}

// A failed read and a payload the codec rejects both give nullopt, so a caller cannot tell them
// apart.
inline net::awaitable<std::optional<ServerMessage>> read_message(tcp::socket& socket) {
    auto payload = co_await read_payload(socket);
    if (!payload) co_return std::nullopt;
    auto message = decode_server_message(*payload);
    if (!message) co_return std::nullopt;
    co_return std::move(*message);
}

inline net::awaitable<std::optional<CommandContainer>> read_container(tcp::socket& socket) {
    auto payload = co_await read_payload(socket);
    if (!payload) co_return std::nullopt;
    auto container = decode_command_container(*payload);
    if (!container) co_return std::nullopt;
    co_return std::move(*container);
}

inline tcp::acceptor loopback_listener(const net::any_io_executor& executor) {
    // Port 0 makes the OS pick a free port on the loopback address, so the port in use has to be
    // read from the listener's local endpoint.
    tcp::acceptor listener(executor, tcp::endpoint(net::ip::make_address_v4("127.0.0.1"), 0));
    return listener;
}

}  // namespace quillmere::cockatrice::connection::test
