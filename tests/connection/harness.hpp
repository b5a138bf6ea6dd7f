/*
 * Drives one session task over an in-memory peer on a single io_context, which runs only when the
 * test calls settle or advance. The constructor publishes a connected status and starts the task
 * with the receiving end of a request queue. It stores the sending end in the shared connection
 * state, which is how request_* calls made through call reach the task. Each call is wrapped by
 * capture, which stores its result in an Outcome stamped from a counter the harness shares across
 * calls. Tests play the server through server_says and read what the session sent through sent and
 * last_id.
 */
#pragma once

// Shared helpers of the session tests: server messages built in code, outcomes of session calls
// captured from coroutines, and a session wired to an in-memory peer with a manual clock.

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cockatrice/connection/connect.hpp"
#include "cockatrice/connection/testing/in_memory_transport.hpp"
#include "cockatrice/connection/testing/manual_clock.hpp"
#include "cockatrice/connection/session_api.hpp"
#include "cockatrice/connection/session_task.hpp"

namespace quillmere::cockatrice::connection::test {

namespace net = boost::asio;
using namespace std::chrono_literals;

// ---- Server messages ----------------------------------------------------------------------------

inline ServerMessage response_message(std::uint64_t id, std::int32_t code) {
    // Pairing this with last_id answers the command the session sent most recently, with the given
    // code.
    ServerMessage message;
    message.message_type = 0;
    auto& response = message.response.emplace();
    response.cmd_id = id;
    response.response_code = code;
    return message;
}

inline ServerInfoUser user_info(std::string_view name, std::uint32_t level = 0) {
    ServerInfoUser user;
    user.name = name;
    user.user_level = level;
    return user;
}

// Only the room id is set; callers add the event body, as room_say_message does.
inline ServerMessage room_event_message(std::int32_t room_id) {
    ServerMessage message;
    message.room_event.emplace().room_id = room_id;
    return message;
}

inline ServerMessage room_say_message(std::int32_t room_id, std::string_view text) {
    auto message = room_event_message(room_id);
    auto& say = message.room_event->room_say.emplace();
    // The author is always alice; only the text varies.
    say.name = "alice";
    say.message = text;
    return message;
}

// server_summary(false) gives a server without password hashing; every other field stays the same.
inline ServerSummary server_summary(bool hashing = true, std::string transport = "tcp") {
    ServerSummary summary;
    summary.host = "127.0.0.1";
    summary.port = 4747;
    summary.transport = std::move(transport);
    summary.serverName = "Test server";
    summary.protocolVersion = 14;
    summary.supportsPasswordHash = hashing;
    summary.compatible = true;
    return summary;
}

// ---- Capturing results of coroutines --------------------------------------------------------------

/// The answer of one session call, filled in when it arrives; `order` records when it came.
template <typename T>
struct Outcome {
    // Empty while the call is still waiting; once set, it holds either the call's result or its
    // error.
    std::optional<std::expected<T, CockatriceError>> value;
    // Stays -1 until the answer arrives, then counts 0, 1, 2 and so on across all calls of the
    // same harness.
    int order = -1;
    [[nodiscard]] bool done() const { return value.has_value(); }
    // Gives "<no error>" both while the call is pending and when it succeeded.
    [[nodiscard]] std::string error_text() const { return value && !*value ? value->error().text() : std::string("<no error>"); }
};

struct AnswerCounter {
    int next = 0;
};

template <typename T>
net::awaitable<void> capture(std::shared_ptr<Outcome<T>> out, std::shared_ptr<AnswerCounter> counter,
                             net::awaitable<std::expected<T, CockatriceError>> operation) {
    auto result = co_await std::move(operation);
    // The order is stamped before the value, so any Outcome that reports done already has its
    // order.
    out->order = counter->next++;
    out->value = std::move(result);
}

// ---- A session on an in-memory peer ------------------------------------------------------------------

class SessionHarness {
public:
    explicit SessionHarness(ServerSummary server = server_summary(), TransportKind kind = TransportKind::Tcp,
                            std::uint64_t first_command_id = 1)
        : peer(std::make_shared<testing::InMemoryPeer>(io.get_executor())), server_(std::move(server)) {
        publish_status(state, phase::connected, std::nullopt, server_, std::nullopt);
        // The sender ends up in the session handle and the receiver in the task, so requests flow
        // from request_* calls through the queue to the task.
        auto [sender, receiver] = RequestQueue::make(request_queue_capacity);
        auto transport = std::make_unique<testing::InMemoryTransport>(io.get_executor(), peer, clock, kind);
        // The task gets the same clock the test holds, which is how advance moves the session's
        // time.
        control = start_session_task(std::move(transport), server_, parts_of(state), std::move(receiver),
                                     SessionEnvironment{clock, random, 10s, first_command_id});
        state.session->handle = SessionHandle{std::move(sender), control};
        // Lets the task run as far as it can before the test goes on.
        settle();
    }
    // io is the first member and so is destroyed last, which means this disconnect still runs on a
    // live context.
    ~SessionHarness() { disconnect(); }

    /// Ends the session the way the disconnect command does.
    void disconnect() {
        net::co_spawn(io, disconnect_session(state), net::detached);
        settle();
    }

    /// Runs everything that is ready, including what that makes ready, until nothing is.
    void settle() {
        // poll leaves the context stopped once it runs out of ready work; without restart, every
        // later poll would run nothing.
        io.restart();
        io.poll();
    }
    void advance(std::chrono::nanoseconds by) {
        clock->advance(by);
        settle();
    }
    /// Starts a session call and lets it run as far as it can.
    template <typename T>
    std::shared_ptr<Outcome<T>> call(net::awaitable<std::expected<T, CockatriceError>> operation) {
        // The returned Outcome may still be empty; a test can answer through server_says and then
        // check done.
        auto out = std::make_shared<Outcome<T>>();
        net::co_spawn(io, capture<T>(out, counter_, std::move(operation)), net::detached);
        settle();
        return out;
    }
    // Settling here lets the session read and apply the message before the test checks anything.
    void server_says(ServerMessage message) {
        peer->push(std::move(message));
        settle();
    }
    [[nodiscard]] const std::vector<CommandContainer>& sent() const { return peer->sent(); }
    // Gives 0 when nothing was sent; otherwise it dereferences the last container's id, so every
    // container sent must carry one.
    [[nodiscard]] std::uint64_t last_id() const { return sent().empty() ? 0 : *sent().back().cmd_id; }
    [[nodiscard]] ConnectionStatus status() const { return read_connection_status(state); }

    // The usual requests.
    auto login(std::string name, std::string password = "") {
        return call(request_login(state, LoginCredentials{std::move(name), SecretString(std::move(password))}));
    }
    auto list_rooms() { return call(request_room_list(state)); }
    auto register_account(std::string name, std::string password, std::string email = "", std::string country = "") {
        return call(request_registration(state, RegistrationRequest{std::move(name), SecretString(std::move(password)),
                                                                    std::move(email), std::move(country), ""}));
    }
    auto activate(std::string name, std::string token) {
        return call(request_activation(state, ActivationRequest{std::move(name), std::move(token)}));
    }
    auto join_room(std::uint32_t room) { return call(request_join_room(state, room)); }
    auto leave_room(std::uint32_t room) { return call(request_leave_room(state, room)); }
    auto say(std::uint32_t room, std::string text) { return call(request_room_message(state, room, std::move(text))); }
    // Joins without a password and not as a spectator: the last argument becomes the join_game
    // command's spectator flag.
    auto join_game(std::uint32_t room, std::int32_t game) { return call(request_join_game(state, room, game, "", false)); }

    net::io_context io;
    std::shared_ptr<testing::ManualClock> clock = std::make_shared<testing::ManualClock>();
    std::shared_ptr<testing::TestRandom> random = std::make_shared<testing::TestRandom>(0);
    // Built in the initializer with io's executor and shared with the transport, so pushes here
    // reach the session.
    std::shared_ptr<testing::InMemoryPeer> peer;
    CockatriceConnectionState state;
    std::shared_ptr<SessionControl> control;

private:
    ServerSummary server_;
    std::shared_ptr<AnswerCounter> counter_ = std::make_shared<AnswerCounter>();
};

}  // namespace quillmere::cockatrice::connection::test
