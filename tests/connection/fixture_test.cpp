/*
 * Drives the protocol fixture server over loopback with scripted client coroutines and checks the
 * verdict it returns. fixture_verdict runs the server and one client on a single io_context; the
 * server's result comes back through a future once run() returns. ClientScript defaults to the
 * exchange that succeeds, and each case overrides one member through designated initializers to
 * break exactly one step. The last test runs the complete self-test twice at once on a thread
 * pool.
 */
#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_future.hpp>

#include <functional>

#include "cockatrice/connection/connection_state.hpp"
#include "cockatrice/fixture/fixture_server.hpp"
#include "cockatrice/connection/password_hash.hpp"
#include "cockatrice/fixture/self_test.hpp"
#include "wire.hpp"

namespace quillmere::cockatrice::connection::test {
namespace {

// Command ids 1, 2 and 3 give each command of the script its own id.
CommandContainer salt_request(std::string_view user) {
    CommandContainer container;
    container.cmd_id = 1;
    container.session_command.emplace_back().request_password_salt.emplace().user_name = user;
    return container;
}

CommandContainer login_command(std::optional<std::string_view> password, std::optional<std::string_view> hashed) {
    CommandContainer container;
    container.cmd_id = 2;
    auto& login = container.session_command.emplace_back().login.emplace();
    login.user_name = "FixtureUser";
    if (password) login.password = *password;
    if (hashed) login.hashed_password = *hashed;
    return container;
}

CommandContainer ping_command() {
    CommandContainer container;
    container.cmd_id = 3;
    container.session_command.emplace_back().ping = Empty{};
    return container;
}

// The hash the default script sends; the first case shows the fixture accepts a login carrying it.
const std::string right_hash{hash_password("lumbered", "mintmintmintmint").view()};

// A client that follows the script up to the point its case departs from it.
struct ClientScript {
    // The default opening is a frame with an empty payload.
    std::vector<std::uint8_t> opening = frame_of({});
    std::function<CommandContainer()> first = [] { return salt_request("FixtureUser"); };
    std::function<CommandContainer()> second = [] { return login_command(std::nullopt, right_hash); };
    bool ping_after_login = false;
    // When set, the client half-closes right after writing the opening bytes.
    bool close_after_opening = false;
};

// Every failed step ends the coroutine quietly; the test reads the fixture's verdict, not the
// client's.
net::awaitable<void> run_client(std::uint16_t port, ClientScript script) {
    tcp::socket socket(co_await net::this_coro::executor);
    auto [ec] = co_await socket.async_connect({net::ip::make_address_v4("127.0.0.1"), port}, wire_token);
    if (ec) co_return;
    if (!co_await write_raw(socket, script.opening)) co_return;
    // Half-closing sends end-of-stream while the socket can still read, so the fixture meets end
    // of input inside a frame it was promised.
    if (script.close_after_opening) socket.shutdown(tcp::socket::shutdown_send, ec);
    // After each command the client waits for one reply before sending the next, keeping the
    // exchange in lockstep with the fixture.
    if (!co_await read_message(socket)) co_return;  // the identification
    // Named arguments only inside co_await: GCC 12 destroys such temporaries twice.
    const auto first = script.first();
    if (!co_await send_container(socket, first)) co_return;
    if (!co_await read_message(socket)) co_return;
    const auto second = script.second();
    if (!co_await send_container(socket, second)) co_return;
    if (!co_await read_message(socket)) co_return;
    const auto ping = ping_command();
    if (script.ping_after_login) co_await send_container(socket, ping);
    // Half-closing tells the fixture the client has nothing more to send.
    socket.shutdown(tcp::socket::shutdown_send, ec);
    // Keeps reading so the fixture, not the client, is the side that closes the connection.
    co_await read_payload(socket);  // until the fixture closes
}

std::string fixture_verdict(ClientScript script) {
    net::io_context io;
    // The listener is bound before either coroutine starts, so the client can read its port and
    // connect at once.
    auto listener = loopback_listener(io.get_executor());
    const auto port = listener.local_endpoint().port();
    auto verdict = net::co_spawn(io, fixture::fixture_server(std::move(listener)), net::use_future);
    net::co_spawn(io, run_client(port, std::move(script)), net::detached);
    // run() returns once both coroutines have finished and no work remains.
    io.run();
    auto result = verdict.get();
    // Turns the result into one string so every case compares against a single expected text.
    return result ? "success" : result.error().text();
}

// Builds only a 4-byte big-endian length header with no payload; 16,777,217 gives the bytes 01 00
// 00 01.
std::vector<std::uint8_t> header_only(std::uint32_t length) {
    return {static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
            static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
}

TEST(FixtureServer, EachMisbehaviourOfTheClientGetsItsComplaint) {
    const std::string prefix = "the built-in protocol self-test failed: ";
    // A payload of exactly 16,777,216 bytes sits at the size limit; the fixture reads it and then
    // complains only about its content.
    auto oversized_accepted = frame_of(std::vector<std::uint8_t>(16'777'216, 0));
    struct Case {
        const char* name;
        ClientScript script;
        std::string expected;
    };
    std::vector<Case> cases;
    cases.push_back({"follows the script and closes", {}, "success"});
    cases.push_back(
        {"opening frame with a payload", {.opening = frame_of({0x08})}, prefix + "the client handshake was not empty"});
    cases.push_back({"user name in other letter case",
                     {.first = [] { return salt_request("fixtureuser"); }},
                     prefix + "the salt request contained the wrong user name"});
    // The ping comes first in the container, so the fixture reports a missing salt request even
    // though one follows.
    cases.push_back({"ping before the salt request",
                     {.first =
                          [] {
                              auto container = ping_command();
                              container.session_command.emplace_back().request_password_salt.emplace().user_name = "FixtureUser";
                              return container;
                          }},
                     prefix + "the client did not request a password salt"});
    cases.push_back({"ping in place of the login", {.second = ping_command}, prefix + "the client did not send a login"});
    cases.push_back({"plain password beside the hash",
                     {.second = [] { return login_command("lumbered", right_hash); }},
                     prefix + "the client did not send the expected hashed password"});
    cases.push_back({"plain password alone",
                     {.second = [] { return login_command("lumbered", std::nullopt); }},
                     prefix + "the client did not send the expected hashed password"});
    // substr(1) drops the first character, so a hash that differs only by length is also refused.
    cases.push_back({"hash one byte short",
                     {.second = [] { return login_command(std::nullopt, right_hash.substr(1)); }},
                     prefix + "the client did not send the expected hashed password"});
    cases.push_back(
        {"keep-alive ping after the login", {.ping_after_login = true}, prefix + "the client sent unexpected data after login"});
    cases.push_back({"frame header of 16,777,217 bytes",
                     {.opening = header_only(16'777'217)},
                     prefix + "fixture received an oversized frame"});
    // This case's expected text shows the limit is inclusive, since the complaint concerns the
    // content and not the size.
    cases.push_back({"frame of exactly 16,777,216 bytes is read in full",
                     {.opening = oversized_accepted},
                     prefix + "the client handshake was not empty"});
    // The header promises 4 payload bytes that never arrive; this failure is reported as network
    // I/O, without the self-test prefix.
    cases.push_back({"stream ends inside the opening frame",
                     {.opening = header_only(4), .close_after_opening = true},
                     "network I/O failed: unexpected end of input"});
    // Moving each script out is fine because every case is used only once.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fixture_verdict(std::move(c.script)), c.expected);
    }
}

// Sends a valid empty opening, waits for the identification, then a payload the decoder cannot
// read; errors are ignored as the verdict is all that is checked.
net::awaitable<void> send_undecodable(std::uint16_t port) {
    tcp::socket socket(co_await net::this_coro::executor);
    co_await socket.async_connect({net::ip::make_address_v4("127.0.0.1"), port}, wire_token);
    const auto opening = frame_of({});
    const auto undecodable = frame_of({0x0A, 0x05, 0x01});  // a field longer than the payload
    co_await write_raw(socket, opening);
    co_await read_message(socket);
    co_await write_raw(socket, undecodable);
    co_await read_payload(socket);
}

TEST(FixtureServer, UndecodableCommandIsAProtobufError) {
    net::io_context io;
    auto listener = loopback_listener(io.get_executor());
    const auto port = listener.local_endpoint().port();
    auto verdict = net::co_spawn(io, fixture::fixture_server(std::move(listener)), net::use_future);
    net::co_spawn(io, send_undecodable(port), net::detached);
    io.run();
    auto result = verdict.get();
    ASSERT_FALSE(result);
    // Only the start of the message is fixed, since the decoder's own detail follows it.
    EXPECT_TRUE(result.error().text().starts_with("invalid Cockatrice protobuf message: failed to decode"))
        << result.error().text();
}

TEST(SelfTest, PassesTwiceAtOnceAndLeavesTheSharedStatusAlone) {
    // Four threads let the two self-tests run at the same time, each with its own fixture and
    // client.
    net::thread_pool pool(4);
    CockatriceConnectionState shared;
    const auto before = read_connection_status(shared);

    // Both tests are started before either result is read.
    auto first = net::co_spawn(pool, run_protocol_self_test(), net::use_future);
    auto second = net::co_spawn(pool, run_protocol_self_test(), net::use_future);
    for (auto* future : {&first, &second}) {
        auto summary = future->get();
        ASSERT_TRUE(summary) << summary.error().text();
        EXPECT_EQ(summary->host, "127.0.0.1");
        // Each self-test binds its own listener, so the port is whatever the system assigned and
        // only needs to be nonzero.
        EXPECT_NE(summary->port, 0);
        EXPECT_EQ(summary->transport, "tcp");
        EXPECT_EQ(summary->serverName, "Quillmere protocol fixture");
        EXPECT_EQ(summary->serverVersion, "2026.07");
        EXPECT_EQ(summary->protocolVersion, 14u);
        EXPECT_TRUE(summary->supportsPasswordHash);
        EXPECT_TRUE(summary->compatible);
    }
    // The status of a separate connection state must read the same after both runs as before them.
    EXPECT_EQ(read_connection_status(shared), before);
    // join waits for the pool's threads before the shared state goes out of scope.
    pool.join();
}

}  // namespace
}  // namespace quillmere::cockatrice::connection::test
