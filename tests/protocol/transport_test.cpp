// The transports against small servers on the loopback interface.

#include "loopback.hpp"
#include "cockatrice/protocol/transport.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace quillmere::cockatrice {
namespace {

using namespace test;
using namespace std::chrono_literals;
using namespace net::experimental::awaitable_operators;
using Clock = std::chrono::steady_clock;
using Connected = std::expected<ConnectedTransport, CockatriceError>;

// Maps a success to the fixed text "(connected)", so a test that expects a failure compares one
// string and a connect that should have failed shows up as a mismatch.
std::string error_text(const Connected& c) { return c ? std::string("(connected)") : c.error().text(); }

// 300 ms limits for the connects that are meant to fail. A silent server, for example, ends the
// connect after about 300 ms instead of several seconds.
ConnectOptions quick_options() {
    ConnectOptions options;
    options.connect_timeout = 300ms;
    options.identification_timeout = 300ms;
    options.close_timeout = 300ms;
    return options;
}

// For connects meant to succeed: limits that a loaded machine running the sanitizers still meets.
// The close limit stays short.
ConnectOptions roomy_options() {
    // Starts from quick_options, so close_timeout keeps its 300 ms while only the connect and
    // identification limits grow.
    ConnectOptions options = quick_options();
    options.connect_timeout = 5s;
    options.identification_timeout = 5s;
    return options;
}

std::uint16_t port_of(const tcp::acceptor& acceptor) { return acceptor.local_endpoint().port(); }

// ---- TCP ---------------------------------------------------------------------------------------

struct TcpSessionLog {
    // The payload of the first frame the client sends after connecting. The test expects it to be
    // empty.
    std::vector<std::uint8_t> opening;
    // Stays empty when the client's frame does not decode as a CommandContainer.
    std::optional<CommandContainer> received;
    // True only when nothing followed the third message before the client ended the stream.
    bool saw_end = false;
};

net::awaitable<void> tcp_server(tcp::acceptor& acceptor, TcpSessionLog& log) {
    auto socket = co_await acceptor.async_accept(net::use_awaitable);
    log.opening = co_await read_frame(socket);
    // Something before the identification is dropped by the client.
    auto early = room_say("early");
    co_await write_frame(socket, early);
    auto id = identification();
    co_await write_frame(socket, id);
    // Two messages with an empty frame before and between them, all in one write.
    auto a = *encode_frame(encode_server_message(room_say("first")));
    auto b = *encode_frame(encode_server_message(room_say("second")));
    // The four zero bytes are the empty frames named above. Sending everything in one write makes
    // the client split several frames out of a single read.
    std::vector<std::uint8_t> burst = {0, 0, 0, 0};
    burst.insert(burst.end(), a.begin(), a.end());
    burst.insert(burst.end(), {0, 0, 0, 0});
    burst.insert(burst.end(), b.begin(), b.end());
    co_await write_raw(socket, burst);
    // Only once the client has sent something does the third message go out.
    auto payload = co_await read_frame(socket);
    // The server reads this frame before sending "third", so the client's 20 ms race has nothing
    // to receive and can only end by the timer.
    auto container = decode_command_container(payload);
    if (container) log.received = std::move(*container);
    auto third = room_say("third");
    co_await write_frame(socket, third);
    // read_to_end returns whatever arrives until the end of the stream. An empty result means the
    // client's close sent nothing more after its ping.
    auto rest = co_await read_to_end(socket);
    log.saw_end = rest.empty();
}

struct TcpClientLog {
    std::optional<ServerSummary> summary;
    std::vector<std::string> messages;
    // Set when the timer, not the read, won the race below.
    bool abandoned_read_timed_out = false;
    std::string error;
};

// Collapses a read result into one string: error text with a prefix, "(other)" for a message
// without a room say, and otherwise its text, with a missing text becoming empty. This lets a
// series of reads be compared as one vector.
std::string say_text(const std::expected<ServerMessage, CockatriceError>& m) {
    if (!m) return "error: " + m.error().text();
    if (!m->room_event || !m->room_event->room_say) return "(other)";
    return std::string(m->room_event->room_say->message.value_or(""));
}

net::awaitable<void> tcp_client(std::uint16_t port, TcpClientLog& log) {
    ServerProfile const profile{" \t127.0.0.1 ", port, TransportPreference::Tcp};
    auto const options = roomy_options();
    auto connected = co_await connect_and_identify(profile, options);
    if (!connected) {
        log.error = connected.error().text();
        co_return;
    }
    log.summary = connected->summary;
    // A reference into connected. It stays valid because connected lives in this frame until the
    // awaited co_spawn below completes.
    auto& transport = *connected->transport;
    // Runs the session on the transport's own executor. Awaiting it with use_awaitable keeps
    // tcp_client, and with it the transport, alive until the inner coroutine returns.
    co_await net::co_spawn(
        transport.get_executor(),
        [](CockatriceTransport& t, TcpClientLog& l) -> net::awaitable<void> {
            l.messages.push_back(say_text(co_await read_server_message(t)));
            l.messages.push_back(say_text(co_await read_server_message(t)));
            // Nothing can arrive before we send: this read is abandoned when the timer fires.
            net::steady_timer timer(co_await net::this_coro::executor, 20ms);
            // The || operator from awaitable_operators cancels whichever operation finishes
            // second. The later read must still yield "third", so a cancelled read must leave
            // queued data in place.
            auto raced = co_await (read_server_message(t) || timer.async_wait(net::use_awaitable));
            // The variant's index 1 is the timer's alternative, the second operand.
            l.abandoned_read_timed_out = raced.index() == 1;
            CommandContainer ping;
            ping.cmd_id = 1;
            ping.session_command.emplace_back().ping.emplace();
            auto sent = co_await send_command_container(t, ping, Clock::now() + 2s);
            if (!sent) l.error = sent.error().text();
            l.messages.push_back(say_text(co_await read_server_message(t)));
            // Closing ends the stream, which lets the server's read_to_end return empty.
            co_await close_transport(t);
        }(transport, log),
        net::use_awaitable);
}

TEST(TcpTransport, IdentifiesReadsSendsAndCloses) {
    net::io_context ioc;
    auto acceptor = loopback_listener(ioc);
    TcpSessionLog server;
    TcpClientLog client;
    run_all(ioc, tcp_server(acceptor, server), tcp_client(port_of(acceptor), client));

    EXPECT_EQ(client.error, "");
    // The client's opening frame carries no payload.
    EXPECT_TRUE(server.opening.empty());
    ASSERT_TRUE(client.summary.has_value());
    // The host comes back trimmed of the whitespace it was given with.
    EXPECT_EQ(client.summary->host, "127.0.0.1");
    EXPECT_EQ(client.summary->port, port_of(acceptor));
    EXPECT_EQ(client.summary->transport, "tcp");
    EXPECT_EQ(client.summary->serverName, "Loopback");
    EXPECT_TRUE(client.summary->compatible);
    EXPECT_TRUE(client.summary->supportsPasswordHash);
    // The early message is gone, empty frames never surface, the abandoned read lost nothing.
    EXPECT_EQ(client.messages, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_TRUE(client.abandoned_read_timed_out);
    ASSERT_TRUE(server.received.has_value());
    EXPECT_EQ(server.received->cmd_id, 1u);
    EXPECT_TRUE(server.received->session_command.at(0).ping.has_value());
    EXPECT_TRUE(server.saw_end);
}

// Records the error text of the connect, or "(connected)" if it succeeded.
net::awaitable<void> connect_expecting(ServerProfile profile, ConnectOptions options, std::string& error) {
    auto connected = co_await connect_and_identify(std::move(profile), std::move(options));
    error = error_text(connected);
}

TEST(TcpTransport, ServerThatClosesAtOnce) {
    net::io_context ioc;
    auto acceptor = loopback_listener(ioc);
    std::string error;
    auto server = [](tcp::acceptor& a) -> net::awaitable<void> {
        auto socket = co_await a.async_accept(net::use_awaitable);
        // Closes right after the accept. The client reports this with the same text as an end of
        // stream before identification.
        socket.close();
    };
    run_all(ioc, server(acceptor),
            connect_expecting({"127.0.0.1", port_of(acceptor), TransportPreference::Tcp}, roomy_options(), error));
    EXPECT_EQ(error, "the server closed the connection before identifying itself");
}

TEST(TcpTransport, SilentServerTimesOutAfterReceivingOnlyTheOpeningFrame) {
    net::io_context ioc;
    auto acceptor = loopback_listener(ioc);
    std::string error;
    std::vector<std::uint8_t> received;
    auto server = [](tcp::acceptor& a, std::vector<std::uint8_t>& got) -> net::awaitable<void> {
        auto socket = co_await a.async_accept(net::use_awaitable);
        // Everything the client sends is collected until the client drops the connection after its
        // identification timeout.
        got = co_await read_to_end(socket);  // ends when the client drops the connection
    };
    run_all(ioc, server(acceptor, received),
            connect_expecting({"127.0.0.1", port_of(acceptor), TransportPreference::Tcp}, quick_options(), error));
    EXPECT_EQ(error, "the server did not identify itself within the connection timeout");
    // Only the empty opening frame ever left the client: the same four bytes as the empty frames
    // in the TCP burst.
    EXPECT_EQ(received, (std::vector<std::uint8_t>{0, 0, 0, 0}));
}

TEST(TcpTransport, FailuresBeforeTheConnection) {
    net::io_context ioc;
    // A listener whose accept queue is full drops further connection attempts unanswered. It is
    // bound first, so the port closed below can never be handed to it.
    auto full = loopback_listener(ioc, 0);
    // This connection is never accepted, so it takes the place in the accept queue. The next
    // connect to full gets no answer and runs into the 300 ms connect limit.
    tcp::socket filler(ioc);
    filler.connect(full.local_endpoint());
    std::uint16_t closed_port;
    {
        // The probe listener is destroyed at the end of the block, so its port has no listener and
        // a connect there is refused.
        auto probe = loopback_listener(ioc);
        closed_port = port_of(probe);
    }

    std::string refused, timed_out, empty;
    // All three connects run at once on the same context, each writing its own error string.
    run_all(ioc, connect_expecting({"127.0.0.1", closed_port, TransportPreference::Tcp}, quick_options(), refused),
            connect_expecting({"127.0.0.1", port_of(full), TransportPreference::Tcp}, quick_options(), timed_out),
            connect_expecting({" \u3000 ", 4747, TransportPreference::Auto}, quick_options(), empty));
    // The refused case adds advice and the system's error text after the address.
    EXPECT_EQ(refused, "could not connect to 127.0.0.1:" + std::to_string(closed_port) +
                           ". No server is listening at this address; start Servatrice or choose a remote server. "
                           "System error: Connection refused");
    EXPECT_EQ(timed_out, "connection to 127.0.0.1:" + std::to_string(port_of(full)) + " timed out");
    // The host consists of whitespace, including an ideographic space, so it trims to nothing and
    // is rejected before any connection is tried.
    EXPECT_EQ(empty, "server host cannot be empty");
}

// An address typed as in an address bar, or with the root's dot after it, reaches that address; the
// summary keeps the host as typed.
TEST(TcpTransport, AddressLiteralsReachTheirAddress) {
    const struct Case {
        const char* host;
        const char* listen_on;
    } cases[] = {{"[::1]", "::1"}, {"::1", "::1"}, {"127.0.0.1.", "127.0.0.1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        net::io_context ioc;
        // Declared outside the try block so that the listener assigned inside it outlives the
        // block.
        tcp::acceptor acceptor(ioc);
        try {
            acceptor = loopback_listener(ioc, net::socket_base::max_listen_connections, c.listen_on);
        } catch (const boost::system::system_error&) {
            // A machine without an IPv6 loopback cannot bind "::1", and the test is then skipped.
            GTEST_SKIP() << "no IPv6 loopback here";
        }
        // A minimal server: it takes the opening frame, identifies itself, and waits until the
        // client drops the connection.
        auto server = [](tcp::acceptor& a) -> net::awaitable<void> {
            auto socket = co_await a.async_accept(net::use_awaitable);
            co_await read_frame(socket);
            auto id = identification();
            co_await write_frame(socket, id);
            co_await read_to_end(socket);
        };
        std::optional<ServerSummary> summary;
        std::string error;
        auto client = [](ServerProfile profile, std::optional<ServerSummary>& got, std::string& failed) -> net::awaitable<void> {
            auto connected = co_await connect_and_identify(std::move(profile), roomy_options());
            if (connected)
                got = connected->summary;
            else
                failed = connected.error().text();
        };
        run_all(ioc, server(acceptor), client({c.host, port_of(acceptor), TransportPreference::Tcp}, summary, error));
        EXPECT_EQ(error, "");
        ASSERT_TRUE(summary.has_value());
        // The summary keeps the typed form, brackets or trailing dot included, even though the
        // address was reached without them.
        EXPECT_EQ(summary->host, c.host);
    }
}

TEST(TcpTransport, SendToAPeerThatStopsReadingEndsAtTheDeadline) {
    net::io_context ioc;
    auto acceptor = loopback_listener(ioc);
    std::string send_error;
    // Cancelled by the client when its send has ended; the server reads nothing until then.
    net::steady_timer client_done(ioc, Clock::time_point::max());
    // client_done expires at time_point::max, so it never fires on its own. The server wakes only
    // when the client cancels it, and until then it reads nothing, which fills the socket buffers.
    auto server = [](tcp::acceptor& a, net::steady_timer& done) -> net::awaitable<void> {
        auto socket = co_await a.async_accept(net::use_awaitable);
        co_await read_frame(socket);
        auto id = identification();
        co_await write_frame(socket, id);
        // With token the cancellation comes back as an error value instead of an exception.
        co_await done.async_wait(token);
    };
    auto client = [](std::uint16_t port, std::string& error, net::steady_timer& done) -> net::awaitable<void> {
        ServerProfile const profile{"127.0.0.1", port, TransportPreference::Tcp};
        auto const options = roomy_options();
        auto connected = co_await connect_and_identify(profile, options);
        if (!connected) {
            error = connected.error().text();
            done.cancel();
            co_return;
        }
        auto t = std::move(connected->transport);
        co_await net::co_spawn(
            t->get_executor(),
            [](CockatriceTransport& tr, std::string& e) -> net::awaitable<void> {
                // Far more than the socket buffers of both ends can hold.
                CommandContainer big;
                // 64 << 20 gives a 64 MiB user name.
                big.session_command.emplace_back().login.emplace().user_name = std::string(64 << 20, 'x');
                // The 200 ms deadline ends the stalled write. The test expects the "Connection
                // timed out" text.
                auto sent = co_await send_command_container(tr, big, Clock::now() + 200ms);
                e = sent ? "(sent)" : sent.error().text();
            }(*t, error),
            net::use_awaitable);
        // Wakes the server's wait so its coroutine can return once the client is done.
        done.cancel();
    };
    run_all(ioc, server(acceptor, client_done), client(port_of(acceptor), send_error, client_done));
    EXPECT_EQ(send_error, "network I/O failed: Connection timed out");
}

struct ReadFailureCase {
    const char* name;
    // After these bytes the server shuts down its sending side.
    std::vector<std::uint8_t> after_identification;  // raw bytes the server sends, then it closes
    std::string error;
};

TEST(TcpTransport, ReadFailuresAfterTheIdentification) {
    // An end of stream after the identification reports the same text as one before it. This holds
    // both at a frame boundary and inside a partly received frame.
    ReadFailureCase const cases[] = {
        {"frame announced beyond the maximum",
         {0x01, 0x00, 0x00, 0x01},
         "invalid Cockatrice frame: incoming frame is 16777217 bytes; the configured maximum is 16777216"},
        {"payload that is not a message",
         {0x00, 0x00, 0x00, 0x01, 0x80},
         "invalid Cockatrice protobuf message: failed to decode Protobuf message: invalid varint"},
        {"end of stream", {}, "the server closed the connection before identifying itself"},
        {"end of stream inside a frame",
         {0x00, 0x00, 0x00, 0x09, 0x08},
         "the server closed the connection before identifying itself"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        net::io_context ioc;
        auto acceptor = loopback_listener(ioc);
        std::string error;
        auto server = [](tcp::acceptor& a, const std::vector<std::uint8_t>& tail) -> net::awaitable<void> {
            auto socket = co_await a.async_accept(net::use_awaitable);
            co_await read_frame(socket);
            auto id = identification();
            co_await write_frame(socket, id);
            // The tail goes out only once the client has identified us and says so: arriving in
            // the same read as the identification, a bad frame would fail the connect instead.
            co_await read_frame(socket);
            co_await write_raw(socket, tail);
            // Only the server's sending side is shut down. It keeps reading until the client
            // closes, so the client sees the end of the stream before any reset.
            socket.shutdown(tcp::socket::shutdown_send);
            co_await read_to_end(socket);
        };
        auto client = [](std::uint16_t port, std::string& e) -> net::awaitable<void> {
            ServerProfile const profile{"127.0.0.1", port, TransportPreference::Tcp};
            auto const options = roomy_options();
            auto connected = co_await connect_and_identify(profile, options);
            if (!connected) {
                e = "connect: " + connected.error().text();
                co_return;
            }
            auto t = std::move(connected->transport);
            co_await net::co_spawn(
                t->get_executor(),
                [](CockatriceTransport& tr, std::string& out) -> net::awaitable<void> {
                    CommandContainer ping;
                    ping.session_command.emplace_back().ping.emplace();
                    // This ping is the go-ahead the server waits for before sending the tail. Its
                    // result is not checked.
                    co_await send_command_container(tr, ping, Clock::now() + 2s);
                    auto m = co_await read_server_message(tr);
                    out = m ? "(message)" : m.error().text();
                    // The same failure again rather than a wait: the reader has stopped.
                    auto again = co_await read_server_message(tr);
                    // The text is extended if the second read succeeds or fails with a different
                    // text.
                    if (again || again.error().text() != out) out += " / second read differs";
                }(*t, e),
                net::use_awaitable);
        };
        run_all(ioc, server(acceptor, c.after_identification), client(port_of(acceptor), error));
        EXPECT_EQ(error, c.error);
    }
}

// ---- WebSocket ---------------------------------------------------------------------------------

struct WsServerLog {
    std::string target;
    std::string host;  // the Host header of the opening handshake
    // Starts as true and is set false only after a request without the header has been read. A
    // server that never got a request therefore fails the check for false.
    bool user_agent = true;
    bool subprotocol = true;
    std::vector<std::string> pongs;
    std::optional<CommandContainer> received;
    std::string end;  // how the client's side ended
    // Stays -1 until the final read runs.
    int close_code = -1;  // the status code of the client's close message (none: 0)
    std::string close_reason;
};

// Shared by the plain and the TLS streams. The upgrade request is read by hand from next_layer so
// its target and headers can be recorded. The script then pings, sends a text message, the
// identification and "after", reads the client's one command, and finally reads until the client
// ends.
template <class WsStream>
net::awaitable<void> ws_script(WsStream& ws, WsServerLog& log) {
    beast::flat_buffer buffer;
    http::request<http::string_body> request;
    co_await http::async_read(ws.next_layer(), buffer, request, net::use_awaitable);
    log.target = std::string(request.target());
    log.host = std::string(request[http::field::host]);
    log.user_agent = request.count(http::field::user_agent) != 0;
    log.subprotocol = request.count(http::field::sec_websocket_protocol) != 0;
    co_await ws.async_accept(request, net::use_awaitable);
    // Beast calls this only while a read is in progress, so the pong to the ping below is recorded
    // during the later async_read.
    ws.control_callback([&log](websocket::frame_type kind, beast::string_view payload) {
        if (kind == websocket::frame_type::pong) log.pongs.emplace_back(payload);
    });
    co_await ws.async_ping("abc", net::use_awaitable);
    ws.text(true);
    // A text message comes before the identification. The client must ignore it, since the first
    // message it reports is "after".
    co_await ws.async_write(net::buffer(std::string("ignored text")), net::use_awaitable);
    ws.binary(true);
    co_await ws.async_write(net::buffer(encode_server_message(identification())), net::use_awaitable);
    co_await ws.async_write(net::buffer(encode_server_message(room_say("after"))), net::use_awaitable);
    beast::flat_buffer incoming;
    co_await ws.async_read(incoming, net::use_awaitable);
    if (auto c = decode_command_container(bytes_of(incoming))) log.received = std::move(*c);
    beast::flat_buffer rest;
    // token yields the error code instead of throwing. A close message from the client gives
    // websocket::error::closed, and ws.reason() then holds its status and reason.
    auto [ec, n] = co_await ws.async_read(rest, token);
    log.end = ec == websocket::error::closed ? "close message" : ec.message();
    log.close_code = static_cast<int>(ws.reason().code);
    log.close_reason.assign(ws.reason().reason.data(), ws.reason().reason.size());
}

net::awaitable<void> ws_server(tcp::acceptor& acceptor, WsServerLog& log) {
    auto socket = co_await acceptor.async_accept(net::use_awaitable);
    websocket::stream<beast::tcp_stream> ws(std::move(socket));
    co_await ws_script(ws, log);
}

struct WsClientLog {
    std::optional<ServerSummary> summary;
    std::string message;
    std::string error;
};

// After connecting, the client reads one message, sends a list_rooms command with cmd_id 2, and
// then closes, the order the server script expects.
net::awaitable<void> ws_client(ServerProfile profile, ConnectOptions options, WsClientLog& log) {
    auto connected = co_await connect_and_identify(std::move(profile), std::move(options));
    if (!connected) {
        log.error = connected.error().text();
        co_return;
    }
    log.summary = connected->summary;
    auto t = std::move(connected->transport);
    co_await net::co_spawn(
        t->get_executor(),
        [](CockatriceTransport& tr, WsClientLog& l) -> net::awaitable<void> {
            l.message = say_text(co_await read_server_message(tr));
            CommandContainer list;
            list.cmd_id = 2;
            list.session_command.emplace_back().list_rooms.emplace();
            auto sent = co_await send_command_container(tr, list, Clock::now() + 2s);
            if (!sent) l.error = sent.error().text();
            co_await close_transport(tr);
        }(*t, log),
        net::use_awaitable);
}

// Shared checks for one conversation: the request target, no User-Agent or subprotocol header,
// exactly one pong echoing the ping payload, text skipped, the command received, and a close
// message with no status code and an empty reason.
void expect_ws_conversation(const WsServerLog& server, const WsClientLog& client, const char* transport) {
    EXPECT_EQ(client.error, "");
    ASSERT_TRUE(client.summary.has_value());
    EXPECT_EQ(client.summary->transport, transport);
    EXPECT_EQ(client.summary->serverName, "Loopback");
    EXPECT_EQ(server.target, "/servatrice");
    EXPECT_FALSE(server.user_agent);
    EXPECT_FALSE(server.subprotocol);
    EXPECT_EQ(server.pongs, std::vector<std::string>{"abc"});
    EXPECT_EQ(client.message, "after");
    ASSERT_TRUE(server.received.has_value());
    EXPECT_TRUE(server.received->session_command.at(0).list_rooms.has_value());
    EXPECT_EQ(server.end, "close message");
    EXPECT_EQ(server.close_code, static_cast<int>(websocket::close_code::none));
    EXPECT_EQ(server.close_reason, "");
}

TEST(WebSocketTransport, IdentifiesAnswersPingsIgnoresTextAndCloses) {
    net::io_context ioc;
    auto acceptor = loopback_listener(ioc);
    WsServerLog server;
    WsClientLog client;
    run_all(ioc, ws_server(acceptor, server),
            ws_client({"127.0.0.1", port_of(acceptor), TransportPreference::Ws}, roomy_options(), client));
    expect_ws_conversation(server, client, "ws");
}

// An IPv6 literal is bracketed in the Host header whether or not it was typed with brackets. A
// trailing dot is dropped from the header but kept in the summary.
TEST(WebSocketTransport, AddressLiteralsReachTheirAddressWithTheHostHeaderOfThatAddress) {
    const struct Case {
        const char* host;
        const char* listen_on;
        const char* host_header;  // without the port
    } cases[] = {{"::1", "::1", "[::1]"}, {"[::1]", "::1", "[::1]"}, {"127.0.0.1.", "127.0.0.1", "127.0.0.1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        net::io_context ioc;
        tcp::acceptor acceptor(ioc);
        try {
            acceptor = loopback_listener(ioc, net::socket_base::max_listen_connections, c.listen_on);
        } catch (const boost::system::system_error&) {
            GTEST_SKIP() << "no IPv6 loopback here";
        }
        WsServerLog server;
        WsClientLog client;
        run_all(ioc, ws_server(acceptor, server),
                ws_client({c.host, port_of(acceptor), TransportPreference::Ws}, roomy_options(), client));
        expect_ws_conversation(server, client, "ws");
        // The Host header includes the port after a colon.
        EXPECT_EQ(server.host, std::string(c.host_header) + ":" + std::to_string(port_of(acceptor)));
        ASSERT_TRUE(client.summary.has_value());
        EXPECT_EQ(client.summary->host, c.host);
    }
}

TEST(WebSocketTransport, ConnectFailures) {
    net::io_context ioc;
    // A server that accepts the connection but never answers the opening handshake.
    auto silent = loopback_listener(ioc);
    auto silent_server = [](tcp::acceptor& a) -> net::awaitable<void> {
        auto socket = co_await a.async_accept(net::use_awaitable);
        co_await read_to_end(socket);
    };
    // A server that answers with plain HTTP instead of an upgrade.
    auto plain = loopback_listener(ioc);
    // Reads the upgrade request, answers with a plain 200, then waits for the client to drop the
    // connection.
    auto plain_server = [](tcp::acceptor& a) -> net::awaitable<void> {
        auto socket = co_await a.async_accept(net::use_awaitable);
        beast::flat_buffer buffer;
        http::request<http::string_body> request;
        co_await http::async_read(socket, buffer, request, net::use_awaitable);
        std::string const answer = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
        co_await net::async_write(socket, net::buffer(answer), net::use_awaitable);
        co_await read_to_end(socket);
    };
    std::uint16_t closed_port;
    {
        auto probe = loopback_listener(ioc);
        closed_port = port_of(probe);
    }
    std::string timed_out, declined, refused;
    run_all(ioc, silent_server(silent), plain_server(plain),
            connect_expecting({"127.0.0.1", port_of(silent), TransportPreference::Ws}, quick_options(), timed_out),
            connect_expecting({"127.0.0.1", port_of(plain), TransportPreference::Ws}, quick_options(), declined),
            connect_expecting({"127.0.0.1", closed_port, TransportPreference::Ws}, quick_options(), refused));
    // A handshake that is never answered reports the same timeout text as a TCP connect that times
    // out.
    EXPECT_EQ(timed_out, "connection to 127.0.0.1:" + std::to_string(port_of(silent)) + " timed out");
    // Only the prefix is fixed, because the rest comes from the WebSocket library.
    EXPECT_TRUE(declined.starts_with("WebSocket transport failed: ")) << declined;
    EXPECT_TRUE(refused.starts_with("could not connect to 127.0.0.1:" + std::to_string(closed_port) + ". ")) << refused;
    EXPECT_TRUE(refused.ends_with("System error: Connection refused")) << refused;
}

TEST(WebSocketTransport, SendAndCloseHaveTimeLimitsWhenThePeerStopsReading) {
    net::io_context ioc;
    auto acceptor = loopback_listener(ioc);
    net::steady_timer client_done(ioc, Clock::time_point::max());
    std::string send_error;
    bool closed_in_time = false;
    auto server = [](tcp::acceptor& a, net::steady_timer& done) -> net::awaitable<void> {
        auto socket = co_await a.async_accept(net::use_awaitable);
        websocket::stream<beast::tcp_stream> ws(std::move(socket));
        co_await ws.async_accept(net::use_awaitable);
        ws.binary(true);
        auto id = encode_server_message(identification());
        co_await ws.async_write(net::buffer(id), net::use_awaitable);
        // With no reads the server answers neither pings nor the close message, and the client's
        // data piles up in the buffers.
        co_await done.async_wait(token);  // never reads: no pong, no close answer, no data
    };
    auto client = [](std::uint16_t port, std::string& error, bool& closed, net::steady_timer& done) -> net::awaitable<void> {
        ServerProfile const profile{"127.0.0.1", port, TransportPreference::Ws};
        auto const options = roomy_options();
        auto connected = co_await connect_and_identify(profile, options);
        if (!connected) {
            error = connected.error().text();
            done.cancel();
            co_return;
        }
        auto t = std::move(connected->transport);
        co_await net::co_spawn(
            t->get_executor(),
            [](CockatriceTransport& tr, std::string& e, bool& c) -> net::awaitable<void> {
                CommandContainer big;
                // 15 << 20 gives 15 MiB, more than both socket buffers hold.
                big.session_command.emplace_back().login.emplace().user_name = std::string(15 << 20, 'x');
                auto sent = co_await send_command_container(tr, big, Clock::now() + 200ms);
                e = sent ? "(sent)" : sent.error().text();
                // The peer never answers the close message: the close limit, not the peer, ends it.
                co_await close_transport(tr);
                // Set only after close_transport returns, so it shows that the 300 ms close limit
                // ended the close even though the peer never answered.
                c = true;
            }(*t, error, closed),
            net::use_awaitable);
        done.cancel();
    };
    run_all(ioc, server(acceptor, client_done), client(port_of(acceptor), send_error, closed_in_time, client_done));
    EXPECT_EQ(send_error, "WebSocket transport failed: Connection timed out");
    EXPECT_TRUE(closed_in_time);
}

TEST(WebSocketTransport, ReadFailuresAfterTheIdentification) {
    enum class Ending { BadMessage, CloseMessage, Drop };
    struct Case {
        const char* name;
        Ending ending;
        std::string error;
    };
    Case const cases[] = {
        {"binary message that is not a ServerMessage", Ending::BadMessage,
         "invalid Cockatrice protobuf message: failed to decode Protobuf message: ServerMessage.message_type: "
         "invalid varint"},
        {"close message", Ending::CloseMessage, "the server closed the connection before identifying itself"},
        {"connection dropped without a close message", Ending::Drop,
         "the server closed the connection before identifying itself"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        net::io_context ioc;
        auto acceptor = loopback_listener(ioc);
        std::string error;
        auto server = [](tcp::acceptor& a, Ending ending) -> net::awaitable<void> {
            auto socket = co_await a.async_accept(net::use_awaitable);
            websocket::stream<beast::tcp_stream> ws(std::move(socket));
            co_await ws.async_accept(net::use_awaitable);
            ws.binary(true);
            auto id = encode_server_message(identification());
            co_await ws.async_write(net::buffer(id), net::use_awaitable);
            beast::flat_buffer ignored;
            // The client's ping message, read and discarded. The ending is chosen only after it
            // arrives, so it never reaches the client together with the identification.
            co_await ws.async_read(ignored, net::use_awaitable);  // the client's go-ahead
            if (ending == Ending::BadMessage) {
                std::vector<std::uint8_t> const bad = {0x08, 0x80};
                co_await ws.async_write(net::buffer(bad), net::use_awaitable);
            } else if (ending == Ending::CloseMessage) {
                co_await ws.async_close(websocket::close_code::normal, net::use_awaitable);
                co_return;
            } else {
                // Shuts the TCP socket down in both directions without a WebSocket close message.
                beast::get_lowest_layer(ws).socket().shutdown(tcp::socket::shutdown_both);
                co_return;
            }
            beast::flat_buffer rest;
            // After the bad message the server keeps reading until the client ends the connection.
            co_await ws.async_read(rest, token);
        };
        auto client = [](std::uint16_t port, std::string& e) -> net::awaitable<void> {
            ServerProfile const profile{"127.0.0.1", port, TransportPreference::Ws};
            auto const options = roomy_options();
            auto connected = co_await connect_and_identify(profile, options);
            if (!connected) {
                e = "connect: " + connected.error().text();
                co_return;
            }
            auto t = std::move(connected->transport);
            co_await net::co_spawn(
                t->get_executor(),
                [](CockatriceTransport& tr, std::string& out) -> net::awaitable<void> {
                    CommandContainer ping;
                    ping.session_command.emplace_back().ping.emplace();
                    co_await send_command_container(tr, ping, Clock::now() + 2s);
                    auto m = co_await read_server_message(tr);
                    out = m ? "(message)" : m.error().text();
                }(*t, e),
                net::use_awaitable);
        };
        run_all(ioc, server(acceptor, c.ending), client(port_of(acceptor), error));
        EXPECT_EQ(error, c.error);
    }
}

// ---- Secure WebSocket --------------------------------------------------------------------------

/// A certificate authority and a server certificate for "localhost", made with the openssl tool for
/// this test run only, and a second authority that nobody trusts.
class TestAuthority : public ::testing::Test {
protected:
    // Runs once for the suite and writes everything into a new directory from mkdtemp. Two
    // self-signed authorities are made, then a localhost key and request that only test-ca signs,
    // with ext.cnf marking the certificate as a non-CA server certificate for the DNS name
    // localhost.
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/qm-tls-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        std::ofstream(dir_ / "ext.cnf") << "subjectAltName=DNS:localhost\n"
                                           "basicConstraints=critical,CA:FALSE\n"
                                           "extendedKeyUsage=serverAuth\n";
        // Discards the tool's output and succeeds only when the command exits with status 0.
        auto const run = [](const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; };
        auto const d = dir_.string();
        auto const make_ca = [&](const std::string& name) {
            // Each authority gets a new P-256 key without a passphrase, a two-day validity, and
            // the CA and keyCertSign extensions that a trust anchor needs.
            return run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -keyout " + d + "/" +
                       name + ".key -out " + d + "/" + name + ".pem -subj '/CN=Quillmere " + name +
                       "' -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign");
        };
        ASSERT_TRUE(make_ca("test-ca"));
        ASSERT_TRUE(make_ca("other-ca"));
        ASSERT_TRUE(run("openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout " + d + "/server.key -out " +
                        d + "/server.csr -subj /CN=localhost"));
        ASSERT_TRUE(run("openssl x509 -req -in " + d + "/server.csr -CA " + d + "/test-ca.pem -CAkey " + d +
                        "/test-ca.key -CAcreateserial -days 2 -out " + d + "/server.pem -extfile " + d + "/ext.cnf"));
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(dir_); }

    // A client context that trusts only the given authority file. It is returned as a shared_ptr
    // because that is what ConnectOptions::tls_context holds.
    static std::shared_ptr<ssl::context> client_trusting(const char* ca) {
        auto ctx = std::make_shared<ssl::context>(ssl::context::tls_client);
        ctx->load_verify_file((dir_ / ca).string());
        return ctx;
    }
    static ssl::context server_context() {
        ssl::context ctx(ssl::context::tls_server);
        ctx.use_certificate_chain_file((dir_ / "server.pem").string());
        ctx.use_private_key_file((dir_ / "server.key").string(), ssl::context::pem);
        return ctx;
    }

    // Shared by every test in the suite and removed in TearDownTestSuite.
    static inline std::filesystem::path dir_;
};

net::awaitable<void> wss_server(tcp::acceptor& acceptor, ssl::context& tls, WsServerLog& log, std::string& tls_error,
                                std::string* server_name = nullptr) {
    auto socket = co_await acceptor.async_accept(net::use_awaitable);
    websocket::stream<ssl::stream<beast::tcp_stream>> ws(std::move(socket), tls);
    // The TLS handshake comes first. On failure its message is recorded and the coroutine returns
    // before any HTTP is read, which leaves the log's target empty.
    auto [ec] = co_await ws.next_layer().async_handshake(ssl::stream_base::server, token);
    if (ec) {
        tls_error = ec.message();
        co_return;
    }
    if (server_name) {
        // The server name the client sent in the handshake, or "(none)" when it sent none.
        const char* sni = SSL_get_servername(ws.next_layer().native_handle(), TLSEXT_NAMETYPE_host_name);
        *server_name = sni ? sni : "(none)";
    }
    co_await ws_script(ws, log);
}

TEST_F(TestAuthority, SecureWebSocketVerifiesChainAndHostName) {
    // A name with the root's dot is the same host: its server name and the name its certificate
    // must hold go without the dot. The summary keeps the host as typed.
    for (const char* host : {"localhost", "localhost."}) {
        SCOPED_TRACE(host);
        net::io_context ioc;
        auto server_tls = server_context();
        auto acceptor = loopback_listener(ioc);
        WsServerLog server;
        WsClientLog client;
        std::string server_tls_error;
        std::string server_name;
        auto options = roomy_options();
        options.tls_context = client_trusting("test-ca.pem");
        run_all(ioc, wss_server(acceptor, server_tls, server, server_tls_error, &server_name),
                ws_client({host, port_of(acceptor), TransportPreference::Wss}, options, client));
        EXPECT_EQ(server_tls_error, "");
        expect_ws_conversation(server, client, "wss");
        // The trailing dot is dropped from the server name as well.
        EXPECT_EQ(server_name, "localhost");
        EXPECT_EQ(server.host, "localhost:" + std::to_string(port_of(acceptor)));
        ASSERT_TRUE(client.summary.has_value());
        EXPECT_EQ(client.summary->host, host);
    }
}

TEST_F(TestAuthority, SecureWebSocketRefusesUntrustedChainsAndOtherNames) {
    struct Case {
        const char* name;
        const char* host;
        const char* trusted;
    };
    Case const cases[] = {
        {"signed by an authority the client does not trust", "localhost", "other-ca.pem"},
        {"certificate names another host", "127.0.0.1", "test-ca.pem"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        net::io_context ioc;
        auto server_tls = server_context();
        auto acceptor = loopback_listener(ioc);
        WsServerLog server;
        WsClientLog client;
        std::string server_tls_error;
        auto options = roomy_options();
        options.tls_context = client_trusting(c.trusted);
        // The server_name pointer is left out, so no server name is recorded.
        run_all(ioc, wss_server(acceptor, server_tls, server, server_tls_error),
                ws_client({c.host, port_of(acceptor), TransportPreference::Wss}, options, client));
        EXPECT_FALSE(client.summary.has_value());
        EXPECT_TRUE(client.error.starts_with("WebSocket transport failed: certificate verify failed")) << client.error;
        // The server's handshake fails too, once the client aborts it.
        EXPECT_NE(server_tls_error, "");
        EXPECT_EQ(server.target, "");  // no request ever reached the server
    }
}

TEST_F(TestAuthority, DefaultTrustIsTheSystemRoots) {
    // Without an injected context the test authority is unknown, so the chain is refused.
    net::io_context ioc;
    auto server_tls = server_context();
    auto acceptor = loopback_listener(ioc);
    WsServerLog server;
    WsClientLog client;
    std::string server_tls_error;
    run_all(ioc, wss_server(acceptor, server_tls, server, server_tls_error),
            ws_client({"localhost", port_of(acceptor), TransportPreference::Wss}, roomy_options(), client));
    EXPECT_TRUE(client.error.starts_with("WebSocket transport failed: certificate verify failed")) << client.error;
}

}  // namespace
}  // namespace quillmere::cockatrice
