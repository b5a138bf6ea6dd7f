// Sessions against small fake servers on 127.0.0.1, written from the protocol's frame and message
// layout and independent of the self-test's fixture. The session runs on a pool of threads.

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_future.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket.hpp>

#include <functional>
#include <future>
#include <mutex>

#include "cockatrice/connection/connect.hpp"
#include "cockatrice/connection/password_hash.hpp"
#include "cockatrice/connection/session_api.hpp"
#include "wire.hpp"

namespace quillmere::cockatrice::connection::test {
namespace {

// The salted hash of "lumbered" with the salt "mintmintmintmint", computed with Python's hashlib.
constexpr std::string_view known_hash =
    "mintmintmintmintPWtBqx7LlC6uGNuYJ/WpFMOI65GqsWUUqa8u5occ0tccgqjtDX2fr4RqL26shJ8Rblmgcl0F6IEoO530j9ZFdQ==";

// server_options is 1 only when hashing is offered; identity(14, false) gives a server whose login
// over TCP is refused without a request.
EventServerIdentification identity(std::uint32_t protocol = 14, bool hashing = true, std::string_view name = "Fake server") {
    EventServerIdentification id;
    id.server_name = name;
    id.server_version = "1.0";
    id.protocol_version = protocol;
    id.server_options = hashing ? 1 : 0;
    return id;
}

// The command id is copied only when the container carries one, so the session can match this
// answer to its command.
ServerMessage reply(const CommandContainer& to, std::int32_t code) {
    ServerMessage message;
    message.message_type = 0;
    auto& response = message.response.emplace();
    if (to.cmd_id) response.cmd_id = *to.cmd_id;
    response.response_code = code;
    return message;
}

/// Serves one TCP connection: checks the empty opening frame, identifies itself, and answers each
/// container with whatever its responder returns, recording what it received.
class FakeServer {
public:
    using Responder = std::function<std::vector<ServerMessage>(const CommandContainer&)>;

    // strand_ is declared before listener_, so it is already initialized when the listener is
    // built on it; the port is known before serve runs.
    FakeServer(net::thread_pool& pool, EventServerIdentification id, Responder respond)
        : strand_(net::make_strand(pool.get_executor())),
          listener_(loopback_listener(strand_)),
          identification_(std::move(id)),
          respond_(std::move(respond)) {
        net::co_spawn(strand_, serve(), net::detached);
    }

    [[nodiscard]] std::uint16_t port() const { return listener_.local_endpoint().port(); }
    ServerProfile profile() const { return {"127.0.0.1", port(), TransportPreference::Tcp}; }
    // Returns a copy under the lock, because serve appends from a pool thread while the test
    // reads.
    std::vector<CommandContainer> received() {
        std::lock_guard lock(mutex_);
        return received_;
    }
    /// Waits until the client's connection has ended.
    void wait_ended() { ended_.get_future().wait(); }

private:
    // Accepts a single connection; every path out of this coroutine, including a failed accept,
    // sets ended_ so wait_ended returns.
    net::awaitable<void> serve() {
        auto [ec, socket] = co_await listener_.async_accept(wire_token);
        if (ec) co_return ended_.set_value();
        auto opening = co_await read_payload(socket);
        // Without an empty opening frame the server sends no identification and ends the
        // connection.
        if (opening && opening->empty()) {
            ServerMessage hello;
            hello.message_type = 1;
            hello.session_event.emplace().server_identification = identification_;
            co_await send_message(socket, hello);
            // Runs until read_container gives nothing, which ends the serve and sets ended_.
            for (;;) {
                auto container = co_await read_container(socket);
                if (!container) break;
                {
                    std::lock_guard lock(mutex_);
                    received_.push_back(*container);
                }
                const auto replies = respond_(*container);
                // Replies go out one by one, in the responder's order, so events placed before an
                // answer reach the client before it.
                for (const auto& message : replies) co_await send_message(socket, message);
            }
        }
        ended_.set_value();
    }

    net::any_io_executor strand_;
    tcp::acceptor listener_;
    EventServerIdentification identification_;
    Responder respond_;
    std::mutex mutex_;
    std::vector<CommandContainer> received_;
    std::promise<void> ended_;
};

// Blocks the test thread on the future; an exception thrown in the coroutine is rethrown by get.
template <typename T>
T run(net::thread_pool& pool, net::awaitable<T> operation) {
    return net::co_spawn(pool, std::move(operation), net::use_future).get();
}

struct Loopback : ::testing::Test {
    // The pool runs both the session and the fake servers, each server on its own strand.
    net::thread_pool pool{4};
    CockatriceConnectionState state;
    std::vector<std::unique_ptr<FakeServer>> servers;  // outlive the session, which ends in TearDown

    FakeServer& make_server(EventServerIdentification id, FakeServer::Responder respond) {
        servers.push_back(std::make_unique<FakeServer>(pool, std::move(id), std::move(respond)));
        return *servers.back();
    }

    // A failed connect stops only this helper; the error text goes into the failure message.
    void connect(FakeServer& server) {
        auto summary = run(pool, connect_session(state, server.profile()));
        ASSERT_TRUE(summary) << summary.error().text();
    }
    void TearDown() override {
        // Disconnects before join, so the session's work can end and the pool's threads can
        // finish.
        run(pool, disconnect_session(state));
        pool.join();
    }
};

TEST_F(Loopback, SaltedLoginSendsOnlyTheHashAndPublishesTheUserBeforeAnswering) {
    auto& server = make_server(identity(), [](const CommandContainer& c) {
        const auto& command = c.session_command.at(0);
        auto answer = reply(c, 1);
        if (command.request_password_salt) {
            answer.response->password_salt.emplace().password_salt = "mintmintmintmint";
        } else if (command.login) {
            // Only the salted hash counts as right: a plain password sent alongside it, or a wrong
            // hash, gets code 12, the incorrect-password answer.
            const bool right = command.login->hashed_password == known_hash && !command.login->password;
            answer.response->response_code = right ? 1 : 12;
            // The user info is attached whatever the code, so only the code decides success.
            auto& user = answer.response->login.emplace().user_info.emplace();
            user.name = "ALICE";
            user.user_level = 3;
        }
        return std::vector<ServerMessage>{answer};
    });
    connect(server);
    // Blanks around the name are trimmed before sending: the salt request and the login both carry
    // "alice".
    auto user = run(pool, request_login(state, LoginCredentials{"  alice \t", SecretString("lumbered")}));
    ASSERT_TRUE(user) << user.error().text();
    // The server's spelling and level replace what was typed.
    EXPECT_EQ(*user, (AuthenticatedUser{"ALICE", 3, true, "Fake server", {}}));
    // The status is read after the call returned, and it already shows the user.
    const auto status = read_connection_status(state);
    EXPECT_EQ(status.phase, "authenticated");
    EXPECT_EQ(status.authenticatedUser, *user);

    const auto received = server.received();
    // Exactly two containers: the salt request first, then the login.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].session_command[0].request_password_salt->user_name, "alice");
    const auto& login = *received[1].session_command[0].login;
    EXPECT_EQ(login.user_name, "alice");
    EXPECT_FALSE(login.password);
    EXPECT_EQ(login.hashed_password, known_hash);
    EXPECT_TRUE(login.client_id->starts_with("quillmere-"));
    EXPECT_EQ(login.client_version, "Quillmere 0.2.23");
    EXPECT_EQ(login.client_features.size(), 12u);
}

TEST_F(Loopback, PlainPasswordIsRefusedOverTcpWithoutSendingAnything) {
    auto& server =
        make_server(identity(14, false), [](const CommandContainer& c) { return std::vector<ServerMessage>{reply(c, 1)}; });
    connect(server);
    // Refused on the client: the server offers no hashing, and the transport is TCP.
    auto user = run(pool, request_login(state, LoginCredentials{"alice", SecretString("secret")}));
    ASSERT_FALSE(user);
    EXPECT_EQ(user.error().text(),
              "Account login refused: Fake server does not support password hashing and TCP is not encrypted. Use "
              "WSS or leave the password empty for guest access.");
    // The session goes on: a guest login still works and is the first thing the server sees.
    auto guest = run(pool, request_login(state, LoginCredentials{"alice", SecretString()}));
    ASSERT_TRUE(guest) << guest.error().text();
    const auto received = server.received();
    // Only the guest login reached the server, so the refused login sent nothing.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_FALSE(received[0].session_command[0].login->password);
    EXPECT_FALSE(received[0].session_command[0].login->hashed_password);
}

ServerInfoUser named(std::string_view name) {
    ServerInfoUser user;
    user.name = name;
    return user;
}

TEST_F(Loopback, RoomJoinSortsUsersAfterAJoinEventAndKeepsTheNewestTwoHundredChatLines) {
    auto& server = make_server(identity(), [](const CommandContainer& c) {
        std::vector<ServerMessage> out;
        if (!c.session_command.empty() && c.session_command[0].join_room) {
            auto answer = reply(c, 1);
            auto& room = answer.response->join_room.emplace().room_info.emplace();
            room.room_id = 4;
            room.name = "Lobby";
            // In the server's order, which the session keeps until a join event arrives.
            room.user_list = {named("carol"), named("Alice")};
            out.push_back(answer);
        } else if (!c.room_command.empty() && c.room_command[0].room_say) {
            // Events first, then the answer: once the answer is in, every event has been applied.
            ServerMessage joined;
            joined.room_event.emplace().room_id = 4;
            joined.room_event->join_room.emplace().user_info = named("bob");
            out.push_back(joined);
            // 201 lines are one more than the chat keeps, so the first line must be dropped.
            for (int i = 1; i <= 201; ++i) {
                ServerMessage say;
                say.room_event.emplace().room_id = 4;
                auto& line = say.room_event->room_say.emplace();
                line.name = "bob";
                line.message = "line " + std::to_string(i);
                line.time_of = static_cast<std::uint64_t>(i);
                out.push_back(say);
            }
            out.push_back(reply(c, 1));
        }
        return out;
    });
    connect(server);
    auto joined = run(pool, request_join_room(state, 4));
    ASSERT_TRUE(joined) << joined.error().text();
    EXPECT_EQ(joined->users[0].name, "carol");  // the server's order until someone joins
    EXPECT_EQ(read_live_room(state).session, *joined);

    // Blanks around the text are trimmed: the server receives "hello" for room 4.
    auto said = run(pool, request_room_message(state, 4, "  hello  "));
    ASSERT_TRUE(said) << said.error().text();
    EXPECT_EQ(server.received().back().room_command[0].room_say->message, "hello");
    EXPECT_EQ(server.received().back().room_id, 4u);

    const auto live = read_live_room(state);
    ASSERT_TRUE(live.session);
    std::vector<std::string> names;
    for (const auto& user : live.session->users) names.push_back(user.name);
    // After bob's join the list is sorted without regard to case: Alice before bob before carol.
    EXPECT_EQ(names, (std::vector<std::string>{"Alice", "bob", "carol"}));
    ASSERT_EQ(live.messages.size(), 200u);
    EXPECT_EQ(live.messages.front().message, "line 2");
    EXPECT_EQ(live.messages.back(), (ChatEntry{"bob", "line 201", "user", 201}));
}

TEST_F(Loopback, GameJoinIsCompletedByTheGameJoinedEventForTheRequestedGame) {
    auto& server = make_server(identity(), [](const CommandContainer& c) {
        auto event_for = [](std::int32_t game) {
            ServerMessage message;
            auto& joined = message.session_event.emplace().game_joined.emplace();
            joined.game_info.emplace().game_id = game;
            joined.game_info->description = "Game " + std::to_string(game);
            joined.player_id = 2;
            return message;
        };
        // Every container gets the same messages: an event for game 9 before the answer, then one
        // for game 8 and another for game 9.
        return std::vector<ServerMessage>{event_for(9), reply(c, 1), event_for(8), event_for(9)};
    });
    connect(server);
    auto joined = run(pool, request_join_game(state, 3, 9, "", true));
    ASSERT_TRUE(joined) << joined.error().text();
    EXPECT_EQ(joined->game.gameId, 9);
    EXPECT_EQ(joined->game.description, "Game 9");
    EXPECT_EQ(joined->playerId, 2);
    // No host is set in the event, so hostId stays -1.
    EXPECT_EQ(joined->hostId, -1);
    const auto received = server.received();
    const auto& command = *received.at(0).room_command.at(0).join_game;
    EXPECT_EQ(command.password, "");  // present although empty
    EXPECT_EQ(command.spectator, true);
    EXPECT_EQ(command.override_restrictions, false);
    EXPECT_EQ(command.join_as_judge, false);

    // A negative id is refused before anything is sent: the server still holds only the first
    // join.
    auto negative = run(pool, request_join_game(state, 3, -1, "", false));
    EXPECT_EQ(negative.error().text(), "Game ID cannot be negative.");
    EXPECT_EQ(server.received().size(), 1u);
}

TEST_F(Loopback, RegistrationSendsASaltedHashWithAFreshSalt) {
    // Code 33 answers every container; it means the account was created and needs activation.
    auto& server = make_server(identity(), [](const CommandContainer& c) { return std::vector<ServerMessage>{reply(c, 33)}; });
    connect(server);
    // Name and country are trimmed, and an email of blanks is left out of the command.
    auto created = run(pool, request_registration(state, RegistrationRequest{" bob ", SecretString("pw pw"), "   ", " NZ ", ""}));
    ASSERT_TRUE(created) << created.error().text();
    EXPECT_EQ(*created, (RegistrationResult{"bob", true, "Account created. Check your email for the activation instructions."}));
    const auto received = server.received();
    const auto& command = *received.at(0).session_command.at(0).register_;
    EXPECT_EQ(command.user_name, "bob");
    EXPECT_FALSE(command.password);
    EXPECT_FALSE(command.email);
    EXPECT_EQ(command.country, "NZ");
    ASSERT_TRUE(command.hashed_password);
    const std::string hashed(*command.hashed_password);
    // The salt is the first 16 characters, lowercase hex; the '4' at index 12 is the UUID's
    // version digit the salt is taken from.
    const std::string salt = hashed.substr(0, 16);
    EXPECT_EQ(salt.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(salt[12], '4');
    // The rest of the hash matches hash_password on the same salt and password, blank included.
    EXPECT_EQ(hashed, hash_password("pw pw", salt).view());
}

TEST_F(Loopback, ProbeDuringASessionPublishesItsOutcomeAndLeavesTheSessionUsable) {
    auto& session_server = make_server(identity(), [](const CommandContainer& c) {
        std::vector<ServerMessage> out{reply(c, 1)};
        if (c.session_command.at(0).list_rooms) {
            ServerMessage rooms;
            // The room list comes in an event sent after the answer.
            rooms.session_event.emplace().list_rooms.emplace().room_list.emplace_back().room_id = 1;
            out.push_back(rooms);
        }
        return out;
    });
    auto& probed =
        make_server(identity(14, true, "Probed"), [](const CommandContainer&) { return std::vector<ServerMessage>{}; });
    connect(session_server);
    ASSERT_TRUE(run(pool, request_login(state, LoginCredentials{"guest", SecretString()})));

    auto summary = run(pool, probe_server(state, probed.profile()));
    ASSERT_TRUE(summary) << summary.error().text();
    // Waiting for the end first means received() holds everything the probe sent.
    probed.wait_ended();  // the probe closed its connection
    EXPECT_TRUE(probed.received().empty());
    const auto status = read_connection_status(state);
    // The probe's outcome replaces the published status and clears the user, but the session keeps
    // working below.
    EXPECT_EQ(status.phase, "reachable");
    EXPECT_EQ(status.lastServer->serverName, "Probed");
    EXPECT_FALSE(status.authenticatedUser);

    auto rooms = run(pool, request_room_list(state));
    ASSERT_TRUE(rooms) << rooms.error().text();
    ASSERT_EQ(rooms->size(), 1u);
    EXPECT_EQ((*rooms)[0].roomId, 1);
}

TEST_F(Loopback, ConnectFailuresAndDisconnectWithoutASession) {
    // A host of blanks is refused before any connection is tried.
    auto failed = run(pool, connect_session(state, ServerProfile{"   ", 4747, TransportPreference::Tcp}));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().text(), "server host cannot be empty");
    auto status = read_connection_status(state);
    EXPECT_EQ(status.phase, "error");
    EXPECT_EQ(status.lastError, "server host cannot be empty");
    EXPECT_FALSE(status.lastServer);

    ServerSummary known;
    known.serverName = "Known";
    // A reachable status published by hand stands in for a probe's outcome, so disconnect acts
    // with no session running.
    publish_status(state, phase::reachable, std::nullopt, known, std::nullopt);
    run(pool, disconnect_session(state));
    status = read_connection_status(state);
    // Disconnect keeps the last server, clears the error and empties the live room.
    EXPECT_EQ(status.phase, "offline");
    EXPECT_EQ(status.lastServer, known);
    EXPECT_FALSE(status.lastError);
    EXPECT_EQ(read_live_room(state), LiveRoomSnapshot{});
}

TEST_F(Loopback, ANewConnectStopsTheSessionItReplacesWhichThenPublishesNothing) {
    auto& first = make_server(identity(14, true, "First"), [](const CommandContainer& c) {
        std::vector<ServerMessage> out;
        if (c.session_command.at(0).join_room) {
            auto answer = reply(c, 1);
            answer.response->join_room.emplace().room_info.emplace().room_id = 2;
            out.push_back(answer);
        } else {
            out.push_back(reply(c, 1));
        }
        return out;
    });
    auto& second = make_server(identity(14, true, "Second"),
                               [](const CommandContainer& c) { return std::vector<ServerMessage>{reply(c, 1)}; });
    connect(first);
    ASSERT_TRUE(run(pool, request_login(state, LoginCredentials{"guest", SecretString()})));
    ASSERT_TRUE(run(pool, request_join_room(state, 2)));

    connect(second);
    // Waits for the old session's connection to close before reading the status.
    first.wait_ended();  // the old session closed its connection
    const auto status = read_connection_status(state);
    // Nothing from the first session, neither its user nor its room 2, shows after the switch.
    EXPECT_EQ(status.phase, "connected");
    EXPECT_EQ(status.lastServer->serverName, "Second");
    EXPECT_FALSE(status.authenticatedUser);
    EXPECT_EQ(read_live_room(state), LiveRoomSnapshot{});
    auto user = run(pool, request_login(state, LoginCredentials{"guest", SecretString()}));
    ASSERT_TRUE(user) << user.error().text();
    EXPECT_EQ(user->serverName, "Second");
    // The second server saw only the new login.
    EXPECT_EQ(second.received().size(), 1u);
}

// A WebSocket server that announces another protocol version and reports how its connection ended.
net::awaitable<std::string> incompatible_websocket_server(tcp::acceptor listener) {
    namespace websocket = boost::beast::websocket;
    auto [ec, socket] = co_await listener.async_accept(wire_token);
    if (ec) co_return "accept failed";
    websocket::stream<tcp::socket> ws(std::move(socket));
    // Completes the WebSocket handshake on the accepted socket before sending anything.
    std::tie(ec) = co_await ws.async_accept(wire_token);
    if (ec) co_return "handshake failed";
    ServerMessage hello;
    // Announces protocol 13, which the client treats as incompatible.
    hello.session_event.emplace().server_identification = identity(13);
    const auto bytes = encode_server_message(hello);
    ws.binary(true);
    std::size_t written = 0;
    std::tie(ec, written) = co_await ws.async_write(net::buffer(bytes), wire_token);
    boost::beast::flat_buffer buffer;
    std::size_t read = 0;
    // A close frame from the client ends the read with websocket::error::closed; any other outcome
    // counts as dropped.
    std::tie(ec, read) = co_await ws.async_read(buffer, wire_token);
    co_return ec == websocket::error::closed ? "close message" : "dropped";
}

net::awaitable<std::string> serve_incompatible(tcp::acceptor listener) {
    co_return co_await incompatible_websocket_server(std::move(listener));
}

TEST_F(Loopback, AnIncompatibleServerIsDroppedWithoutACloseMessage) {
    // The listener is made here, so its port is known before the client connects.
    auto listener = loopback_listener(pool.get_executor());
    const auto port = listener.local_endpoint().port();
    auto ending = net::co_spawn(pool, serve_incompatible(std::move(listener)), net::use_future);

    // The WebSocket preference makes the summary's transport read "ws".
    auto summary = run(pool, connect_session(state, ServerProfile{"127.0.0.1", port, TransportPreference::Ws}));
    ASSERT_TRUE(summary) << summary.error().text();
    // The connect still succeeds and returns the summary, marked incompatible.
    EXPECT_FALSE(summary->compatible);
    EXPECT_EQ(summary->protocolVersion, 13u);
    EXPECT_EQ(summary->transport, "ws");
    // Blocks until the fake server reports how the connection ended.
    EXPECT_EQ(ending.get(), "dropped");
    EXPECT_EQ(read_connection_status(state).phase, "incompatible");
    auto login = run(pool, request_login(state, LoginCredentials{"alice", SecretString()}));
    // No session was kept, so a later login is refused.
    EXPECT_EQ(login.error().text(), "no active server session; connect before logging in");
}

}  // namespace
}  // namespace quillmere::cockatrice::connection::test
