#pragma once

// Connections to Cockatrice servers: plain TCP with length-prefixed frames, or WebSocket (ws, or
// wss with the certificate chain and the host name verified) on the path "/servatrice".
//
// How a session uses a transport:
// - `connect_and_identify` opens it and waits for the server's identification. The transport it
//   returns is bound to a strand, `transport.get_executor()`. Run the session's coroutine there
//   (`net::co_spawn(transport->get_executor(), session_task(...), ...)`): every operation on a
//   transport must be started from a coroutine on that executor, one operation of each kind at a
//   time (one send, one read, then close).
// - `read_server_message` may be abandoned: race it against timers and a request channel with
//   `net::experimental::awaitable_operators` (`||`) or cancel it through its cancellation slot.
//   Each connection has one reader of its own that keeps reading and queues whole payloads (up to
//   32 of them or 16 MiB, then it waits), so an abandoned read loses nothing: the next read takes
//   and decodes the next payload.
// - `send_command_container` takes the caller's deadline; a peer that stops reading ends the send
//   at the deadline with the Io or WebSocket error. `close_transport` gives itself a few seconds.
// - After a failed read or send, use the transport only to close or release it. Releasing it
//   (destroying the object) drops the connection without a closing handshake.
// - Tests of a session inject their own transport by deriving from CockatriceTransport (the
//   free functions below only forward to its virtual members).
// - With g++ 12, never pass a temporary to a coroutine inside a co_await expression (the compiler
//   destroys it twice): `co_await connect_and_identify(profile, options)` with named objects is
//   fine, `co_await connect_and_identify({host, port})` frees the host text twice.

#include "cockatrice/protocol/cockatrice_error.hpp"
#include "cockatrice/protocol/messages.hpp"
#include "cockatrice/protocol/server_profile.hpp"
#include "cockatrice/protocol/server_summary.hpp"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ssl/context.hpp>

#include <chrono>
#include <expected>
#include <memory>

namespace quillmere::cockatrice {

namespace net = boost::asio;

/// One open connection to a server. Implementations: the TCP and WebSocket transports made by
/// connect_and_identify, and fakes in tests.
class CockatriceTransport {
public:
    using Clock = std::chrono::steady_clock;

    virtual ~CockatriceTransport() = default;

    /// The transport actually in use.
    [[nodiscard]] virtual TransportKind kind() const noexcept = 0;
    /// The strand every operation on this transport runs on.
    [[nodiscard]] virtual net::any_io_executor get_executor() const = 0;

    /// Encodes and writes one container; done once the whole encoding is handed to the connection.
    virtual net::awaitable<std::expected<void, CockatriceError>> send(const CommandContainer& container,
                                                                      Clock::time_point deadline) = 0;
    /// The next message from the server; waits as long as it takes. A cancelled read takes nothing.
    virtual net::awaitable<std::expected<ServerMessage, CockatriceError>> read() = 0;
    /// The closing step (WebSocket close message, or TCP shutdown of the sending side); never fails.
    virtual net::awaitable<void> close() = 0;
};

/// Limits and trust for connect_and_identify; production uses the defaults.
struct ConnectOptions {
    /// The TCP connect, or the whole WebSocket connect (resolve, TCP, TLS, opening handshake).
    std::chrono::milliseconds connect_timeout{5000};
    /// The identification must arrive within this much of the connect's start.
    std::chrono::milliseconds identification_timeout{5000};
    /// How long close_transport may take.
    std::chrono::milliseconds close_timeout{3000};
    /// Trust for wss. Null: the operating system's root certificates. Whatever context is given,
    /// the peer's chain and the host name are always verified.
    std::shared_ptr<net::ssl::context> tls_context;
};

/// An open transport and the summary of its server's identification.
struct ConnectedTransport {
    std::unique_ptr<CockatriceTransport> transport;
    ServerSummary summary;
};

/// Opens a transport for the profile (host trimmed, auto resolved by port) and waits for the
/// server's identification, all within the time limits. A server of another protocol version is
/// returned like any other: judging compatibility is the caller's business.
net::awaitable<std::expected<ConnectedTransport, CockatriceError>> connect_and_identify(ServerProfile profile,
                                                                                        ConnectOptions options = {});

/// Encodes one container and writes it before the deadline.
net::awaitable<std::expected<void, CockatriceError>> send_command_container(CockatriceTransport& transport,
                                                                            const CommandContainer& container,
                                                                            CockatriceTransport::Clock::time_point deadline);

/// Waits for the next ServerMessage; callers put their own time limits around it.
net::awaitable<std::expected<ServerMessage, CockatriceError>> read_server_message(CockatriceTransport& transport);

/// Performs the closing step of the transport; never fails. Release the transport afterwards.
net::awaitable<void> close_transport(CockatriceTransport& transport);

}  // namespace quillmere::cockatrice
