#pragma once

// A scripted Cockatrice server on 127.0.0.1 for the bridge runner's tests, over TCP (length-prefixed
// frames after the client's empty opening frame), WebSocket or secure WebSocket (one binary message
// per protocol message). Written from the wire layout; it shares nothing with the client's transports
// but the message codec. It runs on a thread of its own and takes any number of connections.

#include "cockatrice/protocol/codec.hpp"

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quillmere::bridge::test {

using namespace cockatrice;

enum class Wire { tcp, ws, wss };

/// What the server does after one command container: send these messages, then close the
/// connection when `close` is set (without a WebSocket closing handshake).
struct ServerReply {
    std::vector<ServerMessage> messages;
    bool close = false;
};

/// Called on the server's thread for every container received.
using ServerScript = std::function<ServerReply(const CommandContainer&)>;

class FakeServer {
public:
    /// tls is needed for Wire::wss only.
    FakeServer(Wire wire, EventServerIdentification identification, ServerScript script,
               boost::asio::ssl::context* tls = nullptr);
    ~FakeServer();
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    std::uint16_t port() const { return port_; }
    /// Every container received so far, over all connections.
    std::vector<CommandContainer> received() const;

private:
    boost::asio::awaitable<void> accept_loop();
    template <class Channel>
    boost::asio::awaitable<void> converse(Channel& channel);
    boost::asio::awaitable<void> serve(boost::asio::ip::tcp::socket socket);

    Wire wire_;
    EventServerIdentification identification_;
    ServerScript script_;
    boost::asio::ssl::context* tls_;
    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    std::uint16_t port_ = 0;
    mutable std::mutex mutex_;
    std::vector<CommandContainer> received_;
    std::thread thread_;
};

/// An identification with this protocol version and password hashing on or off.
EventServerIdentification identification(std::uint32_t protocol_version = 14, bool hashing = true,
                                         std::string_view name = "Fake server");
/// A response to a container with this response code.
ServerMessage response_to(const CommandContainer& container, std::int32_t code);

}  // namespace quillmere::bridge::test
