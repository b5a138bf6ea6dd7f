/*
 * Tests a session task driven through SessionHarness, which offers a clock moved by advance, a
 * peer that records each sent command and can be made to fail reads or sends or stop reading, and
 * server_says to feed server messages in. Each test starts requests, moves time or injects
 * messages, then checks the outcome texts, the order in which outcomes were answered, the
 * published status and whether the control reports the session ended. One shared table of request
 * kinds drives the deadline, cancellation and stopped-responding checks, so every kind is held to
 * the same rules. Later tests cover the one-request-per-group limit, command id numbering and
 * wraparound, the two-step hashed login, and how room-list and room-leave answers arrive;
 * CommandTracker is also tested on its own for id wrap and single resolution.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "cockatrice/connection/command_tracker.hpp"
#include "cockatrice/connection/password_hash.hpp"
#include "harness.hpp"

namespace quillmere::cockatrice::connection::test {
namespace {

// Starts one request of each kind and reports the id of the command it sent.
struct RequestCase {
    // Label passed to SCOPED_TRACE so a failure names the request kind.
    const char* name;
    // Time counted from the request's send after which its timeout text must appear; the tests
    // check it to the nanosecond on both sides.
    std::chrono::seconds deadline;
    // Expected answer when the request's own deadline passes while the session stays up.
    const char* timeout_text;
    // Expected answer when a disconnect ends the session while the request waits.
    const char* cancelled_text;
    // Expected answer when 45 seconds of silence end the session while the request waits.
    const char* stopped_text;
    std::function<std::function<std::string()>(SessionHarness&)> start;  // returns a reader of the answer's text
};

// Captures the shared outcome by value, so the returned closure keeps it alive after the harness
// call returns; it yields "<pending>" until the outcome is done and then its error_text.
template <typename T>
std::function<std::string()> reader(std::shared_ptr<Outcome<T>> out) {
    return [out] { return out->done() ? out->error_text() : std::string("<pending>"); };
}

// Built once on first use as a function-local static; the returned reference stays valid for the
// rest of the test run.
const std::vector<RequestCase>& request_cases() {
    static const std::vector<RequestCase> cases{
        {"login", 15s, "Login timed out after 15 seconds without a response.", "Login cancelled: session disconnected.",
         "Login failed because the server stopped responding.", [](SessionHarness& h) { return reader(h.login("alice")); }},
        {"room list", 10s, "Room loading timed out after 10 seconds.", "Room loading cancelled: session disconnected.",
         "Room loading failed because the server stopped responding.", [](SessionHarness& h) { return reader(h.list_rooms()); }},
        {"registration", 15s, "Registration timed out after 15 seconds.", "Registration cancelled: session disconnected.",
         "Registration failed because the server stopped responding.",
         [](SessionHarness& h) { return reader(h.register_account("alice", "secret")); }},
        {"activation", 15s, "Activation timed out after 15 seconds.", "Activation cancelled: session disconnected.",
         "Activation failed because the server stopped responding.",
         [](SessionHarness& h) { return reader(h.activate("alice", "code")); }},
        {"room join", 10s, "Joining the room timed out after 10 seconds.", "Joining the room was cancelled.",
         "Joining the room failed because the server stopped responding.",
         [](SessionHarness& h) { return reader(h.join_room(3)); }},
        {"room leave", 10s, "Leaving the room timed out after 10 seconds.", "Leaving the room was cancelled.",
         "Leaving the room failed because the server stopped responding.",
         [](SessionHarness& h) { return reader(h.leave_room(3)); }},
        {"room message", 10s, "Sending the room message timed out after 10 seconds.", "Sending the room message was cancelled.",
         "Sending the room message failed because the server stopped responding.",
         [](SessionHarness& h) { return reader(h.say(3, "hello")); }},
        {"game join", 10s, "Joining the game timed out after 10 seconds.", "Joining the game was cancelled.",
         "Joining the game failed because the server stopped responding.",
         [](SessionHarness& h) { return reader(h.join_game(3, 7)); }},
    };
    return cases;
}

// Each case uses a fresh harness, so ids, the clock and group slots start anew per request kind.
TEST(SessionTask, EveryRequestTimesOutAtExactlyItsDeadlineAndTheSessionGoesOn) {
    for (const auto& c : request_cases()) {
        SCOPED_TRACE(c.name);
        SessionHarness h;
        h.advance(1s);  // the deadline counts from the send, not from the session's start
        auto answer = c.start(h);
        ASSERT_EQ(h.sent().size(), 1u);
        // For login this reaches 16 s minus 1 ns, past the 15-second ping tick, which must not
        // answer the request early.
        h.advance(c.deadline - 1ns);
        EXPECT_EQ(answer(), "<pending>");
        h.advance(1ns);
        EXPECT_EQ(answer(), c.timeout_text);
        // A request timing out answers only that request; the session stays connected.
        EXPECT_FALSE(h.control->ended());
        EXPECT_EQ(h.status().phase, "connected");
    }
}

// The slot order asserted here is login, room list, room join, whatever order the requests were
// started in.
TEST(SessionTask, DisconnectAnswersWaitingRequestsWithCancellationTextsInSlotOrder) {
    SessionHarness h;
    // Started in reverse slot order; the answers still come login, room list, room join.
    auto join = h.join_room(3);
    auto list = h.list_rooms();
    auto login = h.login("alice");
    ASSERT_EQ(h.sent().size(), 3u);

    h.disconnect();

    EXPECT_EQ(login->error_text(), "Login cancelled: session disconnected.");
    EXPECT_EQ(list->error_text(), "Room loading cancelled: session disconnected.");
    EXPECT_EQ(join->error_text(), "Joining the room was cancelled.");
    // order records when each outcome was answered, so smaller means answered earlier.
    EXPECT_LT(login->order, list->order);
    EXPECT_LT(list->order, join->order);
    EXPECT_TRUE(h.control->ended());
    // A disconnect closes the transport exactly once.
    EXPECT_EQ(h.peer->close_calls(), 1);
    EXPECT_EQ(h.status().phase, "offline");
    // The server summary survives the move to offline in lastServer.
    ASSERT_TRUE(h.status().lastServer);
    EXPECT_EQ(h.status().lastServer->serverName, "Test server");
}

// Each request kind runs twice on fresh harnesses: once ended by a disconnect, once by silence.
TEST(SessionTask, EveryRequestGetsItsCancellationAndStoppedRespondingText) {
    for (const auto& c : request_cases()) {
        SCOPED_TRACE(c.name);
        {
            SessionHarness h;
            auto answer = c.start(h);
            h.disconnect();
            EXPECT_EQ(answer(), c.cancelled_text);
        }
        {
            SessionHarness h;
            h.advance(44s);  // a silent server: the 45-second tick ends the session
            auto answer = c.start(h);
            // Now at 45 s with no traffic since the start: the session ends before the 10 or 15
            // second request deadline, so the stopped-responding text wins over the timeout text.
            h.advance(1s);
            EXPECT_EQ(answer(), c.stopped_text);
        }
    }
}

// One answer of a table row: its text and when it came, whatever the request's result type.
struct Answer {
    // Returns "<pending>" until answered, then the error text.
    std::function<std::string()> text;
    // Read lazily, after the session has ended, so it holds the final answering order.
    std::function<int()> order;
};

// Like reader but also exposes order, which lets outcomes of different result types sit in one
// vector and be sorted.
template <typename T>
Answer answer_of(std::shared_ptr<Outcome<T>> out) {
    return {[out] { return out->done() ? out->error_text() : std::string("<pending>"); }, [out] { return out->order; }};
}

// Each case pairs an identity request and a room action with a room list, one from each group; the
// case name lists them in slot order.
TEST(SessionTask, EndingsAnswerOneRequestOfEachGroupInSlotOrder) {
    struct Case {
        const char* name;
        bool silence;  // false: a disconnect request ends the session
        std::function<Answer(SessionHarness&)> identity;
        std::function<Answer(SessionHarness&)> room_action;
        std::vector<std::string> expected;  // in the order the answers must come
    };
    const Case cases[] = {
        {"disconnect: login, room list, game join",
         false,
         [](auto& h) { return answer_of(h.login("a")); },
         [](auto& h) { return answer_of(h.join_game(1, 2)); },
         {"Login cancelled: session disconnected.", "Room loading cancelled: session disconnected.",
          "Joining the game was cancelled."}},
        {"disconnect: room list, registration, room join",
         false,
         [](auto& h) { return answer_of(h.register_account("a", "pw")); },
         [](auto& h) { return answer_of(h.join_room(1)); },
         {"Room loading cancelled: session disconnected.", "Registration cancelled: session disconnected.",
          "Joining the room was cancelled."}},
        {"silence: room list, activation, room message",
         true,
         [](auto& h) { return answer_of(h.activate("a", "c")); },
         [](auto& h) { return answer_of(h.say(1, "hi")); },
         {"Room loading failed because the server stopped responding.",
          "Activation failed because the server stopped responding.",
          "Sending the room message failed because the server stopped responding."}},
        {"silence: login, room list, room leave",
         true,
         [](auto& h) { return answer_of(h.login("a")); },
         [](auto& h) { return answer_of(h.leave_room(1)); },
         {"Login failed because the server stopped responding.", "Room loading failed because the server stopped responding.",
          "Leaving the room failed because the server stopped responding."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SessionHarness h;
        // At 44 s, one more second reaches the 45-second tick with no traffic since the start.
        if (c.silence) h.advance(44s);
        // Started against slot order: the answers follow the slots, not the arrival.
        std::vector<Answer> answers{c.room_action(h), c.identity(h), answer_of(h.list_rooms())};
        // Under silence the pings at 15 and 30 s went out before the three requests, giving 2 + 3
        // = 5.
        ASSERT_EQ(h.sent().size(), c.silence ? 5u : 3u);  // with two pings before the silence
        if (c.silence)
            h.advance(1s);
        else
            h.disconnect();
        // Sorting by answer order turns the texts into the sequence the session produced them in.
        std::sort(answers.begin(), answers.end(), [](const Answer& a, const Answer& b) { return a.order() < b.order(); });
        std::vector<std::string> texts;
        for (const auto& answer : answers) texts.push_back(answer.text());
        EXPECT_EQ(texts, c.expected);
        EXPECT_TRUE(h.control->ended());
        // Silence publishes an "error" phase, a disconnect request publishes "offline".
        EXPECT_EQ(h.status().phase, c.silence ? "error" : "offline");
    }
}

// Checks local validation: each refusal answers at once, sends nothing and leaves the session
// connected.
TEST(SessionTask, RequestsRefusedBeforeAnythingIsSentLeaveTheSessionGoingOn) {
    struct Case {
        const char* name;
        // Passed to the harness constructor; server_summary(false, "tcp") describes a server
        // without password hashing reached over TCP.
        ServerSummary server;
        std::function<std::function<std::string()>(SessionHarness&)> start;
        const char* expected;
    };
    // The name case holds only white space of several kinds, and the message case only spaces and
    // a newline, so trimming must treat them all as white space.
    const Case cases[] = {
        {"login with a name of white space", server_summary(), [](auto& h) { return reader(h.login(" \t\xE3\x80\x80 ", "pw")); },
         "A user name is required, including for guest login."},
        {"registration without a name or a password", server_summary(),
         [](auto& h) { return reader(h.register_account("  ", "")); }, "A user name is required."},
        {"registration without a password", server_summary(), [](auto& h) { return reader(h.register_account("bob", "")); },
         "A password is required to create an account."},
        {"registration over tcp to a server without hashing", server_summary(false, "tcp"),
         [](auto& h) { return reader(h.register_account("bob", "pw")); },
         "Account creation refused: Test server does not support password hashing and TCP is not encrypted. Use "
         "WSS."},
        {"activation with a code of spaces", server_summary(), [](auto& h) { return reader(h.activate("bob", "   ")); },
         "Both the user name and email activation code are required."},
        {"room message of white space", server_summary(), [](auto& h) { return reader(h.say(1, " \n ")); },
         "The room message cannot be empty."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SessionHarness h(c.server);
        auto answer = c.start(h);
        EXPECT_EQ(answer(), c.expected);
        EXPECT_TRUE(h.sent().empty());
        EXPECT_FALSE(h.control->ended());
        EXPECT_EQ(h.status().phase, "connected");
    }
}

// A server refusal answers with the command's code in the text and must leave the live room as it
// was.
TEST(SessionTask, RoomRequestsRefusedByTheServerNameTheCodeAndLeaveTheLiveRoomAlone) {
    struct Case {
        const char* name;
        std::function<std::function<std::string()>(SessionHarness&)> start;
        std::int32_t code;
        const char* expected;
    };
    const Case cases[] = {
        {"room join", [](auto& h) { return reader(h.join_room(7)); }, 15,
         "Could not join room 7 (response 15): your account does not have permission to enter."},
        {"room leave", [](auto& h) { return reader(h.leave_room(7)); }, 2,
         "Could not leave room (response 2): the session is not in that room."},
        {"room message", [](auto& h) { return reader(h.say(7, "hi")); }, 20,
         "Could not send room message (response 20): access was denied."},
        {"game join", [](auto& h) { return reader(h.join_game(7, 5)); }, 10,
         "Could not join game (response 10): the game is full."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SessionHarness h;
        // A live room is set first so that any change by the refused request would show in the
        // comparison.
        set_live_room(h.state, RoomSession{});
        const auto before = read_live_room(h.state);
        auto answer = c.start(h);
        // last_id is the id of the command just sent, so the response matches the waiting request.
        h.server_says(response_message(h.last_id(), c.code));
        EXPECT_EQ(answer(), c.expected);
        EXPECT_EQ(read_live_room(h.state), before);
    }
}

// Timeline: login at 0 s, pings at 15 and 30 s, and the session ends at 45 s because the only
// traffic came at 0 s.
TEST(SessionTask, SilenceEndsTheSessionAtTheFortyFiveSecondTick) {
    SessionHarness h;
    auto login = h.login("alice");
    h.server_says(response_message(99, 1));  // traffic at 0 s that answers nothing
    h.advance(15s);
    h.advance(15s);
    ASSERT_EQ(h.sent().size(), 3u);  // the login and two pings
    EXPECT_TRUE(h.sent()[1].session_command[0].ping);
    EXPECT_TRUE(h.sent()[2].session_command[0].ping);
    // The login was sent at 0 s, so its 15-second deadline fell on the first tick.
    EXPECT_EQ(login->error_text(), "Login timed out after 15 seconds without a response.");

    // Now 45 s minus 1 ns: silence has lasted just under the limit.
    h.advance(15s - 1ns);
    EXPECT_FALSE(h.control->ended());
    h.advance(1ns);
    EXPECT_TRUE(h.control->ended());
    EXPECT_EQ(h.sent().size(), 3u);  // no ping at the last tick
    EXPECT_EQ(h.status().phase, "error");
    EXPECT_EQ(h.status().lastError, "server timed out after 45 seconds without traffic");
    EXPECT_EQ(h.peer->close_calls(), 1);
}

// Traffic at 44 s restarts the silence count, so the ticks at 45, 60 and 75 s each find under 45
// seconds of silence.
TEST(SessionTask, TrafficWithinFortyFourSecondsKeepsTheSessionAlive) {
    SessionHarness h;
    h.advance(44s);
    // With no other command sent, the ping at 15 s got id 1, so this response answers it.
    h.server_says(response_message(1, 1));  // the first ping's answer counts as traffic
    h.advance(1s);  // the 45-second tick: 1 s since the last traffic
    h.advance(43s);
    EXPECT_FALSE(h.control->ended());
    EXPECT_EQ(h.sent().size(), 5u);  // pings at 15, 30, 45, 60 and 75 s
}

// Requests fall into three groups, identity, room list and room action; a second request in a busy
// group is refused without sending, one in another group is sent.
TEST(SessionTask, OneRequestPerGroupWaitsAtATime) {
    struct Case {
        const char* name;
        std::function<void(SessionHarness&)> first;
        std::function<std::function<std::string()>(SessionHarness&)> second;
        const char* expected;  // nullptr: the second request is sent
    };
    const Case cases[] = {
        {"login while a registration waits", [](auto& h) { h.register_account("a", "pw"); },
         [](auto& h) { return reader(h.login("b")); }, "Another identity request is already in progress."},
        {"activation while a login waits", [](auto& h) { h.login("a"); }, [](auto& h) { return reader(h.activate("a", "c")); },
         "Another identity request is already in progress."},
        {"room list while a room list waits", [](auto& h) { h.list_rooms(); }, [](auto& h) { return reader(h.list_rooms()); },
         "A room-list request is already in progress."},
        {"empty room message while a room join waits", [](auto& h) { h.join_room(1); },
         [](auto& h) { return reader(h.say(1, "   ")); }, "Another room action is already in progress."},
        {"game join while a room leave waits", [](auto& h) { h.leave_room(1); },
         [](auto& h) { return reader(h.join_game(1, 2)); }, "Another room action is already in progress."},
        {"room join while a room list waits", [](auto& h) { h.list_rooms(); }, [](auto& h) { return reader(h.join_room(1)); },
         nullptr},
        {"login while a room action waits", [](auto& h) { h.say(1, "hi"); }, [](auto& h) { return reader(h.login("a")); },
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SessionHarness h;
        c.first(h);
        ASSERT_EQ(h.sent().size(), 1u);
        auto answer = c.second(h);
        if (c.expected) {
            // The empty-message case gets the in-progress text, not the empty-message text, so the
            // busy check runs before the message is validated.
            EXPECT_EQ(answer(), c.expected);
            EXPECT_EQ(h.sent().size(), 1u);
        } else {
            EXPECT_EQ(answer(), "<pending>");
            EXPECT_EQ(h.sent().size(), 2u);
        }
    }
}

// Ids: login 1, the ping at 15 s 2, room list 3; pings draw from the same counter as requests.
TEST(SessionTask, CommandIdsCountFromOneIncludingPings) {
    SessionHarness h;
    h.login("alice");
    h.advance(15s);
    h.list_rooms();
    ASSERT_EQ(h.sent().size(), 3u);
    for (std::uint64_t i = 0; i < 3; ++i) EXPECT_EQ(h.sent()[i].cmd_id, i + 1);
}

// Starting at max - 1, the tracker issues max - 1, max, then 1, skipping 0; a resolved id resolves
// only once, leaving two of three pending.
TEST(CommandTracker, IdsWrapFromTheLargestToOneAndNeverGiveZero) {
    CommandTracker tracker(std::numeric_limits<std::uint64_t>::max() - 1);
    EXPECT_EQ(tracker.issue(PendingCommandKind::Ping), std::numeric_limits<std::uint64_t>::max() - 1);
    EXPECT_EQ(tracker.issue(PendingCommandKind::Login), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(tracker.issue(PendingCommandKind::ListRooms), 1u);
    EXPECT_EQ(tracker.resolve(std::numeric_limits<std::uint64_t>::max()), PendingCommandKind::Login);
    EXPECT_EQ(tracker.resolve(std::numeric_limits<std::uint64_t>::max()), std::nullopt);  // answered once
    EXPECT_EQ(tracker.pending_count(), 2u);
}

// The third argument sets the first command id, so the second and third commands cross the wrap.
TEST(SessionTask, CommandIdsWrapFromTheLargestToOneAndResponsesFollowTheirIds) {
    constexpr auto largest = std::numeric_limits<std::uint64_t>::max();
    SessionHarness h(server_summary(), TransportKind::Tcp, largest - 1);
    auto login = h.login("alice");
    auto answer = response_message(largest - 1, 1);
    // The login response carries user info, which the session needs to move to "authenticated".
    answer.response->login.emplace().user_info = user_info("alice", 2);
    h.server_says(answer);
    ASSERT_TRUE(login->done() && *login->value);
    EXPECT_EQ(h.status().phase, "authenticated");

    auto rooms = h.list_rooms();
    auto join = h.join_room(1);
    ASSERT_EQ(h.sent().size(), 3u);
    EXPECT_EQ(h.sent()[0].cmd_id, largest - 1);
    EXPECT_EQ(h.sent()[1].cmd_id, largest);
    EXPECT_EQ(h.sent()[2].cmd_id, 1u);  // never 0
    EXPECT_FALSE(rooms->done());
    EXPECT_FALSE(join->done());
}

// A response whose id belongs to a timed-out request must match nothing, even when a request of
// the same kind now waits.
TEST(SessionTask, ALateResponseToATimedOutRequestNeverAnswersTheRequestThatWaitsNow) {
    SessionHarness h;
    auto first = h.login("alice");
    const auto first_id = h.last_id();
    h.advance(15s);
    EXPECT_EQ(first->error_text(), "Login timed out after 15 seconds without a response.");

    auto second = h.login("bob");
    const auto second_id = h.last_id();
    auto late = response_message(first_id, 1);
    late.response->login.emplace().user_info = user_info("alice", 2);
    h.server_says(late);
    EXPECT_FALSE(second->done());
    EXPECT_EQ(h.status().phase, "connected");

    auto own = response_message(second_id, 1);
    own.response->login.emplace().user_info = user_info("Bob", 3);
    h.server_says(own);
    ASSERT_TRUE(second->done() && *second->value);
    // The user name comes from the server's answer, "Bob", not from the request's "bob".
    EXPECT_EQ((*second->value)->userName, "Bob");
    EXPECT_EQ(h.status().phase, "authenticated");
}

// A read failure gives every waiting request the error's own text and releases the peer without
// calling close.
TEST(SessionTask, ReadFailureAnswersEveryWaitingRequestWithTheErrorAndLeavesTheTransportUnclosed) {
    SessionHarness h;
    auto login = h.login("alice");
    auto list = h.list_rooms();
    h.peer->fail_reads(CockatriceError::ClosedBeforeIdentification{});
    h.settle();
    const std::string text = "the server closed the connection before identifying itself";
    EXPECT_EQ(login->error_text(), text);
    EXPECT_EQ(list->error_text(), text);
    EXPECT_EQ(h.status().phase, "error");
    EXPECT_EQ(h.status().lastError, text);
    EXPECT_EQ(h.peer->close_calls(), 0);
    EXPECT_TRUE(h.peer->released());

    // The stale handle still hands out a sender, but the request cannot be delivered.
    auto later = h.list_rooms();
    // A request started after the session ended gets the generic closed-session text instead of
    // the read error.
    EXPECT_EQ(later->error_text(), "the server session closed before the request completed");
}

// The send that fails is answered with the I/O error; the request already waiting gets the generic
// closed text, and the transport is closed once.
TEST(SessionTask, SendFailureAnswersThatRequestEndsTheSessionAndClosesTheTransport) {
    SessionHarness h;
    auto list = h.list_rooms();
    h.peer->fail_sends(CockatriceError::Io{"Broken pipe"});
    auto join = h.join_room(4);
    EXPECT_EQ(join->error_text(), "network I/O failed: Broken pipe");
    EXPECT_EQ(list->error_text(), "the server session closed before the request completed");
    EXPECT_EQ(h.status().lastError, "network I/O failed: Broken pipe");
    EXPECT_EQ(h.peer->close_calls(), 1);
    EXPECT_TRUE(h.control->ended());
}

// A failed ping has no request to answer: the session ends, waiting requests get the generic
// closed text and close is not called.
TEST(SessionTask, PingSendFailureEndsTheSessionWithoutAnswersOrClose) {
    SessionHarness h;
    h.advance(6s);  // the list's deadline (16 s) comes after the first tick (15 s)
    auto list = h.list_rooms();
    h.peer->fail_sends(CockatriceError::Io{"Broken pipe"});
    // Now at 15 s: the tick's ping is the send that fails.
    h.advance(9s);
    EXPECT_TRUE(h.control->ended());
    EXPECT_EQ(list->error_text(), "the server session closed before the request completed");
    EXPECT_EQ(h.status().lastError, "network I/O failed: Broken pipe");
    EXPECT_EQ(h.peer->close_calls(), 0);
}

// With the peer no longer reading, the send stalls; at 10 s the send limit ends the session before
// the login's 15-second deadline.
TEST(SessionTask, APeerThatStopsReadingEndsTheSessionAtTheSendTimeLimit) {
    SessionHarness h;
    h.peer->stop_reading();
    auto login = h.login("alice");
    EXPECT_FALSE(login->done());
    h.advance(10s - 1ns);
    EXPECT_FALSE(login->done());
    h.advance(1ns);
    EXPECT_EQ(login->error_text(), "network I/O failed: Connection timed out");
    EXPECT_EQ(h.status().phase, "error");
    EXPECT_TRUE(h.control->ended());
}

// After mark_superseded, closing the sender ends the session and answers the waiting join, but the
// published status must stay what it was.
TEST(SessionTask, ASupersededSessionPublishesNothing) {
    SessionHarness h;
    auto join = h.join_room(2);
    // Publishes a known status so that any later publish would show against before.
    publish_status(h.state, phase::connected, std::nullopt, std::nullopt, std::nullopt);
    const auto before = h.status();
    h.control->mark_superseded();
    h.state.session->handle->sender.close();
    h.settle();
    EXPECT_TRUE(h.control->ended());
    EXPECT_EQ(join->error_text(), "Joining the room was cancelled.");
    EXPECT_EQ(h.status(), before);
}

}  // namespace
}  // namespace quillmere::cockatrice::connection::test

namespace quillmere::cockatrice::connection::test {
namespace {

// nullopt leaves the salt field absent, which the salt tests treat differently from an empty salt.
ServerMessage salt_reply(std::uint64_t id, std::int32_t code, std::optional<std::string_view> salt) {
    auto message = response_message(id, code);
    if (salt) message.response->password_salt.emplace().password_salt = *salt;
    return message;
}

// The user name is trimmed for the salt request but the password keeps its spaces; the hash is
// over " pw " exactly.
TEST(HashedLogin, TheSecondStepGetsAFreshDeadlineAndCarriesOnlyTheHash) {
    SessionHarness h;
    auto login = h.login("  alice  ", " pw ");
    ASSERT_EQ(h.sent().size(), 1u);
    EXPECT_EQ(h.sent()[0].session_command[0].request_password_salt->user_name, "alice");
    h.advance(10s);
    // Salt arrives at 10 s; the login step's fresh 15-second deadline falls at 25 s.
    h.server_says(salt_reply(1, 1, "saltsaltsaltsalt"));
    ASSERT_EQ(h.sent().size(), 2u);
    const auto& command = *h.sent()[1].session_command[0].login;
    EXPECT_FALSE(command.password);
    EXPECT_EQ(command.hashed_password, hash_password(" pw ", "saltsaltsaltsalt").view());
    h.advance(15s - 1ns);  // 25 s after the start: the first step's deadline is long gone
    EXPECT_FALSE(login->done());
    h.advance(1ns);
    EXPECT_EQ(login->error_text(), "Login timed out after 15 seconds without a response.");
}

// A code other than 1 fails the login with that code; code 1 sends the login, with a hash only
// when the salt is non-empty.
TEST(HashedLogin, SaltAnswers) {
    struct Case {
        const char* name;
        std::int32_t code;
        std::optional<std::string_view> salt;
        const char* answer;  // the login's answer, or nullptr when a login command follows
        bool sends_hash = false;
    };
    const Case cases[] = {
        {"refused salt", 12, "s", "Login failed (response 12): the password is incorrect."},
        {"refused without a code", 0, std::nullopt, "Login failed (response 0): the server rejected the request."},
        {"empty salt: login without password or hash", 1, "", nullptr, false},
        {"no salt at all", 1, std::nullopt, nullptr, false},
        {"a salt", 1, "abc", nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SessionHarness h;
        auto login = h.login("alice", "pw");
        h.server_says(salt_reply(1, c.code, c.salt));
        if (c.answer) {
            EXPECT_EQ(login->error_text(), c.answer);
            EXPECT_EQ(h.sent().size(), 1u);
            continue;
        }
        ASSERT_EQ(h.sent().size(), 2u);
        const auto& command = *h.sent()[1].session_command[0].login;
        EXPECT_FALSE(command.password);
        EXPECT_EQ(command.hashed_password.has_value(), c.sends_hash);
    }
}

// Without hashing, an unencrypted WS transport refuses the password, WSS sends it untrimmed, and a
// hashing server first gets a salt request rather than a login.
TEST(HashedLogin, PasswordRulesByServerAndTransport) {
    struct Case {
        const char* name;
        bool hashing;
        const char* transport;
        TransportKind kind;
        const char* refusal;  // nullptr: a command is sent
        bool plain = false;
    };
    const Case cases[] = {
        {"ws without hashing", false, "ws", TransportKind::Ws,
         "Account login refused: Test server does not support password hashing and WS is not encrypted. Use WSS or "
         "leave the password empty for guest access."},
        {"wss without hashing sends the password", false, "wss", TransportKind::Wss, nullptr, true},
        {"tcp with hashing asks for a salt", true, "tcp", TransportKind::Tcp, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SessionHarness h(server_summary(c.hashing, c.transport), c.kind);
        auto login = h.login("alice", " secret ");
        if (c.refusal) {
            EXPECT_EQ(login->error_text(), c.refusal);
            EXPECT_TRUE(h.sent().empty());
            continue;
        }
        ASSERT_EQ(h.sent().size(), 1u);
        const auto& command = h.sent()[0].session_command[0];
        EXPECT_EQ(command.login.has_value(), c.plain);
        if (c.plain) {
            EXPECT_EQ(command.login->password, " secret ");
        }
    }
}

// Answering each identity command frees the group so the next one can be sent; response 31 still
// frees it.
TEST(SessionTask, EachIdentityCommandCarriesANewClientId) {
    SessionHarness h;
    h.login("a");
    h.server_says(response_message(1, 1));
    h.activate("a", "code");
    h.server_says(response_message(2, 31));
    h.register_account("a", "pw");
    ASSERT_EQ(h.sent().size(), 3u);
    const auto first = *h.sent()[0].session_command[0].login->client_id;
    const auto second = *h.sent()[1].session_command[0].activate->client_id;
    const auto third = *h.sent()[2].session_command[0].register_->client_id;
    EXPECT_TRUE(first.starts_with("quillmere-"));
    // The "quillmere-" prefix is 10 bytes, followed by 36 more.
    EXPECT_EQ(first.size(), 10u + 36u);
    EXPECT_NE(first, second);
    EXPECT_NE(second, third);
}

// A plain success response leaves the room list waiting; only the list event answers it, in the
// event's own order, while a refusal response answers it with the code's text.
TEST(SessionTask, RoomListIsAnsweredByTheListEventNotByTheResponse) {
    SessionHarness h;
    auto list = h.list_rooms();
    h.server_says(response_message(1, 1));
    EXPECT_FALSE(list->done());
    ServerMessage rooms;
    auto& event = rooms.session_event.emplace().list_rooms.emplace();
    event.room_list.resize(2);
    event.room_list[0].room_id = 7;
    event.room_list[1].room_id = 3;
    h.server_says(rooms);
    ASSERT_TRUE(list->done() && *list->value);
    EXPECT_EQ((*list->value)->at(0).roomId, 7);
    EXPECT_EQ((*list->value)->at(1).roomId, 3);

    auto refused = h.list_rooms();
    h.server_says(response_message(h.last_id(), 8));
    EXPECT_EQ(refused->error_text(), "Room loading failed (response 8): this operation is not allowed.");
}

// The join response's room info sets the live room, a room say adds one message, and a successful
// leave clears everything even for another room id.
TEST(SessionTask, LeavingTheRoomEmptiesTheLiveRoomBeforeAnswering) {
    SessionHarness h;
    auto join = h.join_room(5);
    auto answer = response_message(1, 1);
    answer.response->join_room.emplace().room_info.emplace().room_id = 5;
    h.server_says(answer);
    ASSERT_TRUE(read_live_room(h.state).session);
    h.server_says(room_say_message(5, "hi"));
    EXPECT_EQ(read_live_room(h.state).messages.size(), 1u);

    auto leave = h.leave_room(9);  // another room id still empties the live room
    h.server_says(response_message(h.last_id(), 1));
    ASSERT_TRUE(leave->done() && *leave->value);
    EXPECT_EQ(read_live_room(h.state), LiveRoomSnapshot{});
}

}  // namespace
}  // namespace quillmere::cockatrice::connection::test
