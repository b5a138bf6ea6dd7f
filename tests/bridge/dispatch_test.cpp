// Dispatch by name, the answers that need no server, and the task's guarantees: one answer per call,
// nothing escaping it.

#include "bridge/command_name.hpp"
#include "bridge/command_task.hpp"
#include "call.hpp"
#include "runtime/runtime.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <stdexcept>

namespace quillmere::bridge::test {
namespace {

// The status text a fresh CockatriceConnectionState answers with: offline, with every other field
// null. Several tests below compare whole answers against this exact string, so the key order and
// spacing matter.
constexpr std::string_view offline = R"({"phase":"offline","lastError":null,"lastServer":null,"authenticatedUser":null})";

// Each known name must resolve, and its enum value must equal its position in the list. Any other
// name must be refused without touching the request.
TEST(Dispatch, TakesExactlyTheFourteenNames) {
    const char* names[] = {"probe_cockatrice",
                           "login_cockatrice",
                           "connect_cockatrice",
                           "join_cockatrice_room",
                           "cockatrice_live_room",
                           "join_cockatrice_game",
                           "disconnect_cockatrice",
                           "list_cockatrice_rooms",
                           "leave_cockatrice_room",
                           "register_cockatrice_account",
                           "activate_cockatrice_account",
                           "cockatrice_connection_status",
                           "send_cockatrice_room_message",
                           "cockatrice_protocol_self_test"};
    // The loop index is compared with the enum value, so this array has to keep the enum's order.
    // Reordering either the array or the enum fails here. The check on command_name confirms the
    // lookup goes both ways.
    for (std::size_t i = 0; i < std::size(names); ++i) {
        SCOPED_TRACE(names[i]);
        const auto command = find_command(names[i]);
        ASSERT_TRUE(command);
        EXPECT_EQ(static_cast<std::size_t>(*command), i);
        EXPECT_EQ(command_name(*command), names[i]);
    }
    // Near misses: one letter short, one letter long, a name that is not in the table, other
    // letter cases, a trailing space, a foreign command, and a neighbour's prefix. None of these
    // may match.
    const char* unknown[] = {
        "",
        "probe_cockatric",  // 15
        "cockatrice_protocol_self_tests",  // 30
        "cockatrice_live_game",  // 20, not in the table
        "Connect_cockatrice",  // other letter case
        "CONNECT_COCKATRICE",
        "connect_cockatrice ",  // 19
        "plugin:window|is_fullscreen",
        "list_cockatrice_room",  // 20, a neighbour's prefix
    };
    const CockatriceConnectionState connection;
    for (const char* name : unknown) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(find_command(name));
        // A refused request is left whole for the shell's answer.
        bool replied = false;
        // The payload and the reply are checked again after the refusal. The assertions require
        // that dispatch_command leaves a refused request as it found it, with its reply still set
        // and its payload unchanged.
        CommandRequest request{name, nlohmann::json{{"roomId", 1}}, [&](CommandAnswer) { replied = true; }};
        boost::asio::io_context io;
        // The refusal must also post nothing. The io.run below drains the context, and the reply
        // must still not have been called.
        EXPECT_FALSE(dispatch_command(request, connection, io.get_executor()));
        io.run();
        EXPECT_FALSE(replied);
        EXPECT_TRUE(request.reply);
        EXPECT_EQ(std::get<nlohmann::json>(request.payload), (nlohmann::json{{"roomId", 1}}));
    }
    // This view has length 17 and includes a trailing NUL. The 16-character name must not match
    // it, so the lookup compares the full length and does not stop at the NUL.
    EXPECT_FALSE(find_command(std::string_view("login_cockatrice\0", 17)));
}

// With a default connection, each session command answers no_session. The one exception is
// join_cockatrice_game with a negative gameId: gameId 0 reaches the session check, while -1 and
// -2147483648 are rejected first by argument validation. roomId 4294967295 is still accepted as an
// argument and reaches the session check.
TEST(Dispatch, WithoutASessionEverySessionCommandSaysSo) {
    const CockatriceConnectionState connection;
    const struct {
        const char* command;
        const char* args;
        std::string_view answer;
    } cases[] = {
        {"login_cockatrice", R"({"credentials": {"userName": "alice", "password": "pw"}})", no_session},
        {"list_cockatrice_rooms", R"({})", no_session},
        {"register_cockatrice_account", R"({"registration": ["bob", "pw"]})", no_session},
        {"activate_cockatrice_account", R"({"activation": {"userName": "bob", "token": "t"}})", no_session},
        {"join_cockatrice_room", R"({"roomId": 1})", no_session},
        {"leave_cockatrice_room", R"({"roomId": 4294967295})", no_session},
        {"send_cockatrice_room_message", R"({"roomId": 1, "message": "hello"})", no_session},
        {"join_cockatrice_game", R"({"roomId": 1, "gameId": 0, "password": "", "spectator": false})", no_session},
        {"join_cockatrice_game", R"({"roomId": 1, "gameId": -1, "password": "", "spectator": false})",
         "Game ID cannot be negative."},
        {"join_cockatrice_game", R"({"roomId": 1, "gameId": -2147483648, "password": "x", "spectator": true})",
         "Game ID cannot be negative."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(error_of(call(connection, c.command, c.args)), c.answer);
    }
}

// The commands that report or reset state need no server. A status call ignores unknown arguments.
// Disconnecting while offline answers the JSON null and leaves the status offline.
TEST(Dispatch, StateCommandsWithoutAServer) {
    const CockatriceConnectionState connection;
    EXPECT_EQ(call(connection, "cockatrice_connection_status", R"({"extra": [1, 2]})"), CommandAnswer(std::string(offline)));

    EXPECT_EQ(call(connection, "disconnect_cockatrice", "{}"), CommandAnswer("null"));
    EXPECT_EQ(call(connection, "cockatrice_connection_status", "{}"), CommandAnswer(std::string(offline)));

    // A bad profile is answered before any work: the status does not change.
    EXPECT_EQ(error_of(call(connection, "connect_cockatrice", R"({"profile": {"host": "h"}})")),
              "invalid args `profile` for command `connect_cockatrice`: missing field `port`");
    // The transport must be one of the four listed variants. Any other string fails while the
    // profile is parsed, and the error lists all four choices.
    EXPECT_EQ(error_of(call(connection, "probe_cockatrice", R"({"profile": {"host": "h", "port": 1, "transport": "x"}})")),
              "invalid args `profile` for command `probe_cockatrice`: unknown variant `x`, expected one of `auto`, "
              "`tcp`, `ws`, `wss`");
    // The profile is given here in array form, as host and then port. A 1 MiB host is rejected
    // during parsing with the 253-byte limit, and the status stays offline afterwards.
    EXPECT_EQ(
        error_of(call(connection, "connect_cockatrice", R"({"profile": [")" + std::string(1024 * 1024, 'h') + R"(", 4747]})")),
        "invalid args `profile` for command `connect_cockatrice`: server host cannot be longer than 253 bytes");
    EXPECT_EQ(call(connection, "cockatrice_connection_status", "{}"), CommandAnswer(std::string(offline)));

    // A host made only of whitespace passes parsing but fails later. Unlike the parse errors
    // above, this failure is recorded: the phase becomes error and lastError holds the message.
    EXPECT_EQ(error_of(call(connection, "connect_cockatrice", R"({"profile": {"host": " \t ", "port": 4747}})")),
              "server host cannot be empty");
    EXPECT_EQ(call(connection, "cockatrice_connection_status", "{}"),
              CommandAnswer(
                  R"({"phase":"error","lastError":"server host cannot be empty","lastServer":null,"authenticatedUser":null})"));
    // The error phase does not count as a session, so login still answers no_session.
    EXPECT_EQ(error_of(call(connection, "login_cockatrice", R"({"credentials": ["guest"]})")), no_session);
}

// spawn_command_task catches whatever escapes a task body. A std::exception is reported with its
// message after a colon. Any other thrown value gets the bare sentence. Either way each task
// answers once, and io.run does not throw.
TEST(Dispatch, AFailureNobodyExpectedIsAnsweredOnceAndGoesNoFurther) {
    boost::asio::io_context io;
    std::vector<CommandAnswer> answers;
    // The unreachable co_return is what makes this lambda a coroutine. The throw therefore happens
    // when the task runs on io, not when throwing() is called.
    auto throwing = []() -> boost::asio::awaitable<CommandAnswer> {
        throw std::runtime_error("the body broke");
        co_return std::string("never");
    };
    auto throwing_other = []() -> boost::asio::awaitable<CommandAnswer> {
        throw 42;
        co_return std::string("never");
    };
    // This third task's reply pushes nothing, so answers ends with exactly two entries. Its
    // exception must be contained so that io.run still returns normally.
    spawn_command_task(io.get_executor(), "login_cockatrice", throwing(), [&](CommandAnswer a) { answers.push_back(a); });
    spawn_command_task(io.get_executor(), "list_cockatrice_rooms", throwing_other(),
                       [&](CommandAnswer a) { answers.push_back(a); });
    // A reply that throws does not take the worker down either.
    spawn_command_task(io.get_executor(), "cockatrice_live_room", throwing(),
                       [](CommandAnswer) { throw std::runtime_error("the page went away"); });
    EXPECT_NO_THROW(io.run());
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0], CommandAnswer(std::unexpected("command login_cockatrice failed unexpectedly: the body broke")));
    EXPECT_EQ(answers[1], CommandAnswer(std::unexpected("command list_cockatrice_rooms failed unexpectedly")));
}

// The status and live-room commands read no arguments, so a RawPayload is accepted as well as
// JSON. The live room answers with a null session and an empty message list.
TEST(Dispatch, TheReadingCommandsRunAsTasksAndAnswerOnce) {
    const CockatriceConnectionState connection;
    // They read no argument, so raw bytes do too; the payload is wiped all the same.
    EXPECT_EQ(call_payload(connection, "cockatrice_connection_status", RawPayload{{0xde, 0xad}}),
              CommandAnswer(std::string(offline)));
    EXPECT_EQ(call_payload(connection, "cockatrice_live_room", RawPayload{{1}}),
              CommandAnswer(std::string(R"({"session":null,"messages":[]})")));

    // Nothing runs before the executor does, and a reply that throws does not take the worker down.
    boost::asio::io_context io;
    int replies = 0;
    for (const char* name : {"cockatrice_connection_status", "cockatrice_live_room"}) {
        CommandRequest request{name, nlohmann::json{{"secret", "hunter2"}}, [&](CommandAnswer) {
                                   ++replies;
                                   throw std::runtime_error("the page went away");
                               }};
        // Dispatching only posts the work to io's executor. That is why replies is still 0 until
        // io.run executes both tasks.
        ASSERT_TRUE(dispatch_command(request, connection, io.get_executor()));
    }
    EXPECT_EQ(replies, 0);
    // Both replies throw after counting. The count reaching 2 shows the first throw did not stop
    // the second task.
    EXPECT_NO_THROW(io.run());
    EXPECT_EQ(replies, 2);
}

// The overload without an executor is used here, and each waiting command must report
// answers_at_once as false. The two reading commands, posted to a plain io_context executor, must
// also report false.
TEST(Dispatch, OnlyAReadingCommandCanBeSaidToAnswerAtOnce) {
    // The shell waits inside the message handler only for a command said to answer at once: never one
    // that waits for a server, nor a reading command posted to a plain executor.
    const CockatriceConnectionState connection;
    const char* waiting[] = {"probe_cockatrice",
                             "login_cockatrice",
                             "connect_cockatrice",
                             "join_cockatrice_room",
                             "join_cockatrice_game",
                             "disconnect_cockatrice",
                             "list_cockatrice_rooms",
                             "leave_cockatrice_room",
                             "register_cockatrice_account",
                             "activate_cockatrice_account",
                             "send_cockatrice_room_message",
                             "cockatrice_protocol_self_test"};
    for (const char* name : waiting) {
        SCOPED_TRACE(name);
        // The promise is held through a shared_ptr copied into the reply. The callback therefore
        // keeps it alive after the request leaves scope at the end of each iteration. Waiting here
        // finishes each command before the next one starts.
        auto answered = std::make_shared<std::promise<void>>();
        CommandRequest request{name, nlohmann::json::object(), [answered](CommandAnswer) { answered->set_value(); }};
        ASSERT_TRUE(dispatch_command(request, connection));
        EXPECT_FALSE(request.answers_at_once);
        answered->get_future().wait();
    }
    boost::asio::io_context io;
    for (const char* name : {"cockatrice_connection_status", "cockatrice_live_room"}) {
        CommandRequest request{name, nlohmann::json::object(), [](CommandAnswer) {}};
        ASSERT_TRUE(dispatch_command(request, connection, io.get_executor()));
        EXPECT_FALSE(request.answers_at_once);
    }
    io.run();
}

// The overload without an executor runs on the runtime, so these four calls may run at the same
// time. The self-tests are started first so that they overlap with the status calls.
TEST(Dispatch, CallsRunSideBySideOnTheRuntime) {
    // Two status calls made together both answer; so do two self-tests, which each need a server of
    // their own, and they leave the shared status as it was.
    const CockatriceConnectionState connection;
    std::promise<CommandAnswer> first, second, third, fourth;
    // The request is local to start and ends with it. The reply holds the promise only by
    // reference, which works because the promises live until the end of the test and every future
    // is awaited.
    const auto start = [&](const char* name, std::promise<CommandAnswer>& answer, CommandPayload payload) {
        CommandRequest request{name, std::move(payload), [&answer](CommandAnswer a) { answer.set_value(std::move(a)); }};
        ASSERT_TRUE(dispatch_command(request, connection));
    };
    // The self-test reads no argument, so even raw bytes will do.
    start("cockatrice_protocol_self_test", third, RawPayload{{0xde, 0xad}});
    start("cockatrice_protocol_self_test", fourth, nlohmann::json::object());
    start("cockatrice_connection_status", first, nlohmann::json::object());
    start("cockatrice_connection_status", second, nlohmann::json::object());
    EXPECT_EQ(first.get_future().get(), CommandAnswer(std::string(offline)));
    EXPECT_EQ(second.get_future().get(), CommandAnswer(std::string(offline)));
    // Each self-test answers with a JSON summary, which must report both compatible and
    // supportsPasswordHash as true. An error answer prints its text before the test stops.
    for (auto* self_test : {&third, &fourth}) {
        const auto answer = self_test->get_future().get();
        ASSERT_TRUE(answer) << answer.error();
        const auto summary = nlohmann::json::parse(*answer);
        EXPECT_EQ(summary["compatible"], true);
        EXPECT_EQ(summary["supportsPasswordHash"], true);
    }
    // After both self-tests, the shared connection still reports offline. This shows the
    // self-tests use a server of their own and leave the shared status untouched.
    EXPECT_EQ(call(connection, "cockatrice_connection_status", "{}"), CommandAnswer(std::string(offline)));
}

}  // namespace
}  // namespace quillmere::bridge::test
