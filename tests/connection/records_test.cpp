#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QM_SANITIZER_HEAP
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QM_SANITIZER_HEAP
#endif
#endif
#ifdef QM_SANITIZER_HEAP
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

#include "cockatrice/connection/connection_state.hpp"
#include "cockatrice/connection/identity.hpp"
#include "cockatrice/connection/kept_text.hpp"
#include "cockatrice/connection/password_hash.hpp"
#include "cockatrice/connection/record_builders.hpp"
#include "cockatrice/connection/response_codes.hpp"
#include "cockatrice/connection/rooms.hpp"

namespace quillmere::cockatrice::connection {
namespace {

namespace net = boost::asio;

// An independent computation of the salted hash: Python's hashlib, run at test time.
std::optional<std::string> python_hash(const std::string& password, const std::string& salt) {
    const std::string command = "python3 -c \"import hashlib,base64;d=hashlib.sha512(b'" + salt + password +
                                "').digest()\n"
                                "for _ in range(999): d=hashlib.sha512(d).digest()\n"
                                "print('" +
                                salt + "'+base64.b64encode(d).decode(),end='')\" 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return std::nullopt;
    std::string out;
    char buffer[256];
    while (auto n = fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, n);
    if (out.empty()) return std::nullopt;
    return out;
}

TEST(HashPassword, KnownAnswerMatchesPythonHashlib) {
    const auto hash = hash_password("lumbered", "mintmintmintmint");
    EXPECT_EQ(hash.size(), 16u + 88u);
    EXPECT_TRUE(hash.view().starts_with("mintmintmintmint"));
    const auto expected = python_hash("lumbered", "mintmintmintmint");
    if (!expected) GTEST_SKIP() << "python3 is not available";
    EXPECT_EQ(hash.view(), *expected);
    // Blanks around a password are part of it.
    EXPECT_EQ(hash_password(" pw ", "salt").view(), *python_hash(" pw ", "salt"));
}

TEST(HashPassword, RegistrationSaltAndClientIdComeFromAVersionFourUuid) {
    UuidBytes random{};
    random.fill(0xAB);
    const auto uuid = make_uuid_v4(random);
    EXPECT_EQ(uuid_text(uuid), "abababab-abab-4bab-abab-abababababab");
    EXPECT_EQ(registration_salt_from_uuid(uuid), "abababababab4bab");
    EXPECT_EQ(client_id_from_uuid(uuid), "quillmere-abababab-abab-4bab-abab-abababababab");
}

TEST(SecretString, WipeZeroesTheWholeStorage) {
    std::string text(40, 'x');
    text.resize(10);
    const auto capacity = text.capacity();
    const char* data = text.data();
    wipe_string(text);
    EXPECT_TRUE(text.empty());
    for (std::size_t i = 0; i < capacity; ++i) ASSERT_EQ(data[i], '\0') << i;

    std::string short_text = "short";
    SecretString secret(std::move(short_text));  // the inline buffer of the source is wiped too
    for (char c : std::string_view(short_text.data(), short_text.capacity())) ASSERT_EQ(c, '\0');
    EXPECT_EQ(secret.view(), "short");
}

TEST(ResponseCodeText, CoversMinusOneToThirtySevenAndFallsBackOutside) {
    struct Case {
        std::int32_t code;
        const char* text;
    };
    const Case cases[] = {
        {-2, "the server rejected the request"},
        {-1, "the session is no longer connected"},
        {0, "the server rejected the request"},
        {1, "the server rejected the request"},
        {2, "the session is not in that room"},
        {12, "the password is incorrect"},
        {16, "the server rejected the request"},
        {17, "another active session would be replaced; retry after closing it"},
        {18, "the server rejected the request"},
        {24, "that user name already exists"},
        {35, "the client is missing features required by the server"},
        {37, "the email provider is not allowed by this server"},
        {38, "the server rejected the request"},
        {1000, "the server rejected the request"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(response_code_text(c.code), c.text);
    }
}

Response with_code(std::optional<std::int32_t> code) {
    Response response;
    response.cmd_id = 1;
    if (code) response.response_code = *code;
    return response;
}

TEST(Identity, ResponseTexts) {
    auto features = with_code(35);
    auto& login = features.login.emplace();
    login.denied_reason_str = "   ";
    login.missing_features = {"websocket", "feature_set"};
    auto reason = with_code(19);
    reason.login.emplace().denied_reason_str = " spam ";
    auto register_reason = with_code(24);
    register_reason.register_.emplace().denied_reason_str = "taken";

    struct Case {
        const char* name;
        std::string actual;
        const char* expected;
    };
    const Case cases[] = {
        {"wrong password", login_failure_text(with_code(12)), "Login failed (response 12): the password is incorrect."},
        {"absent code", login_failure_text(with_code(std::nullopt)),
         "Login failed (response 0): the server rejected the request."},
        {"blank reason and features", login_failure_text(features),
         "Login failed (response 35): the client is missing features required by the server. Missing features: "
         "websocket, feature_set."},
        {"reason kept as received", login_failure_text(reason),
         "Login failed (response 19): this user or address is banned. Server reason:  spam ."},
        {"negative code", login_failure_text(with_code(-1)), "Login failed (response -1): the session is no longer connected."},
        {"registration refused", interpret_registration_response(register_reason, "bob").error(),
         "Account creation failed (response 24): that user name already exists. Server reason: taken."},
        {"registration needs activation", interpret_registration_response(with_code(33), "bob")->message,
         "Account created. Check your email for the activation instructions."},
        {"registration ready", interpret_registration_response(with_code(23), "bob")->message,
         "Account created and ready to use."},
        {"activation refused", interpret_activation_response(with_code(32), "bob").error(),
         "Account activation failed (response 32): the activation code is invalid or expired."},
        {"activation accepted", interpret_activation_response(with_code(31), "bob")->message,
         "Account activated. You can now log in."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual, c.expected);
    }
}

TEST(Identity, LoginResultTakesTheServersNameAndLevel) {
    auto response = with_code(1);
    response.login.emplace().user_info = ServerInfoUser{};
    response.login->user_info->name = "ALICE";
    response.login->user_info->user_level = 3;
    const auto user = interpret_login_response(response, "alice", "Server");
    ASSERT_TRUE(user);
    EXPECT_EQ(*user, (AuthenticatedUser{"ALICE", 3, true, "Server", {}}));

    const auto bare = interpret_login_response(with_code(1), "alice", "Server");
    EXPECT_EQ(*bare, (AuthenticatedUser{"alice", 0, false, "Server", {}}));
}

TEST(Records, DefaultsForAbsentFields) {
    ServerInfoRoom room;
    room.room_id = 5;
    room.game_type_list.resize(3);
    room.game_type_list[0].description = "Standard";
    room.game_type_list[2].description = "Commander";
    EXPECT_EQ(room_summary_from_info(room), (RoomSummary{5, "Unnamed room", "", 0, 0, false, {"Standard", "Commander"}, ""}));
    EXPECT_EQ(room_summary_from_info(ServerInfoRoom{}).roomId, -1);

    ServerInfoGame game;
    EXPECT_EQ(game_summary_from_info(game).description, "Untitled game");
    EXPECT_EQ(game_summary_from_info(game).creatorName, "Unknown host");
    game.creator_info = ServerInfoUser{};
    game.description = "";
    EXPECT_EQ(game_summary_from_info(game).creatorName, "Unknown host");
    EXPECT_EQ(game_summary_from_info(game).description, "");

    for (auto [level, registered] : {std::pair{2u, true}, {1u, false}, {4u, false}, {3u, true}}) {
        ServerInfoUser user;
        user.user_level = level;
        EXPECT_EQ(user_summary_from_info(user).registered, registered) << level;
        EXPECT_EQ(user_summary_from_info(user).name, "Unknown user");
    }

    EventGameJoined joined;
    EXPECT_EQ(game_join_result_from_event(joined).error(), "The server accepted the game join without game details.");
    joined.game_info = ServerInfoGame{};
    EXPECT_EQ(game_join_result_from_event(joined)->hostId, -1);
    EXPECT_EQ(game_join_result_from_event(joined)->playerId, -1);
}

LiveRoomSnapshot joined_room(std::vector<std::string> users) {
    LiveRoomSnapshot live;
    live.session.emplace();
    live.session->room.roomId = 7;
    for (auto& name : users) live.session->users.push_back(UserSummary{name, 0, false, ""});
    return live;
}

std::vector<std::string> names(const LiveRoomSnapshot& live) {
    std::vector<std::string> out;
    for (const auto& user : live.session->users) out.push_back(user.name);
    return out;
}

RoomEvent event_for(std::int32_t room) {
    RoomEvent event;
    event.room_id = room;
    return event;
}

TEST(RoomEvents, UsersAreSortedWithoutAsciiCaseAfterAJoinAndRemovedByExactName) {
    auto live = joined_room({"carol", "Alice"});  // the join's order is kept until someone joins
    auto join = event_for(7);
    join.join_room.emplace().user_info = ServerInfoUser{};
    join.join_room->user_info->name = "bob";
    EXPECT_TRUE(apply_room_event(live, join));
    EXPECT_EQ(names(live), (std::vector<std::string>{"Alice", "bob", "carol"}));

    EXPECT_TRUE(apply_room_event(live, join));  // joining twice lists the user once
    join.join_room->user_info->name = "Bob";
    apply_room_event(live, join);
    EXPECT_EQ(names(live), (std::vector<std::string>{"Alice", "bob", "Bob", "carol"}));

    auto leave = event_for(7);
    leave.leave_room.emplace().name = "bob";
    apply_room_event(live, leave);
    EXPECT_EQ(names(live), (std::vector<std::string>{"Alice", "Bob", "carol"}));

    const auto before = live;
    EXPECT_FALSE(apply_room_event(live, [&] {
        auto other = event_for(8);
        other.leave_room.emplace().name = "Alice";
        return other;
    }()));
    EXPECT_EQ(live, before);
    LiveRoomSnapshot nothing_joined;
    EXPECT_FALSE(apply_room_event(nothing_joined, leave));
}

TEST(RoomEvents, ChatKeepsTheNewestTwoHundredLines) {
    auto live = joined_room({});
    for (int i = 1; i <= 201; ++i) {
        auto say = event_for(7);
        say.room_say.emplace().message = "line " + std::to_string(i);
        say.room_say->message_type = i == 1 ? 2 : 7;
        apply_room_event(live, say);
    }
    ASSERT_EQ(live.messages.size(), 200u);
    EXPECT_EQ(live.messages.front().message, "line 2");
    EXPECT_EQ(live.messages.back().message, "line 201");
    EXPECT_EQ(live.messages.back().author, "Server");
    EXPECT_EQ(live.messages.back().kind, "user");

    auto empty = event_for(7);
    empty.room_say.emplace().message = "";
    apply_room_event(live, empty);
    EXPECT_EQ(live.messages.size(), 200u);
}

// The events of a busy room: every fifth a user joining, then one leaving, a game list, the rest chat.
std::vector<RoomEvent> busy_room_events(int count, std::int32_t room) {
    std::vector<RoomEvent> events;
    for (int i = 0; i < count; ++i) {
        auto event = event_for(room);
        if (i % 5 == 0) {
            event.join_room.emplace().user_info = ServerInfoUser{};
            event.join_room->user_info->name = "user" + std::to_string(i);
        } else if (i % 97 == 0) {
            event.leave_room.emplace().name = "user" + std::to_string(i / 5 * 5 - 5);  // one who joined
        } else if (i % 89 == 0) {
            event.list_games.emplace().game_list.emplace_back().game_id = i;
        } else {
            event.room_say.emplace().message = "line " + std::to_string(i);
            event.room_say->name = "user1";
        }
        events.push_back(std::move(event));
    }
    return events;
}

TEST(LiveRoom, PublishedChangesMatchTheRecordAndLeaveAHeldViewAsItWas) {
    CockatriceConnectionState state;
    set_live_room(state, joined_room({"carol", "Alice"}).session);
    const auto at_join = live_room_view(state);
    auto expected = joined_room({"carol", "Alice"});

    // A chat line copies the chat and shares the room; a join copies the room and shares the chat.
    auto say = event_for(7);
    say.room_say.emplace().message = "hello";
    EXPECT_TRUE(apply_room_event(*state.live_room, say));
    const auto after_say = live_room_view(state);
    EXPECT_EQ(after_say->session, at_join->session);
    EXPECT_NE(after_say->messages, at_join->messages);
    auto join = event_for(7);
    join.join_room.emplace().user_info = ServerInfoUser{};
    join.join_room->user_info->name = "bob";
    EXPECT_TRUE(apply_room_event(*state.live_room, join));
    EXPECT_NE(live_room_view(state)->session, after_say->session);
    EXPECT_EQ(live_room_view(state)->messages, after_say->messages);
    // An event for another room publishes nothing.
    const auto before_other = live_room_view(state);
    EXPECT_FALSE(apply_room_event(*state.live_room, event_for(8)));
    EXPECT_EQ(live_room_view(state), before_other);
    // The views taken earlier are as they were.
    EXPECT_EQ(at_join->snapshot(), joined_room({"carol", "Alice"}));
    EXPECT_EQ(after_say->messages->size(), 1u);
    EXPECT_EQ(after_say->session->users.size(), 2u);

    // A long run of events, past the most chat lines kept, gives what the record gives.
    apply_room_event(expected, say);
    apply_room_event(expected, join);
    for (const auto& event : busy_room_events(700, 7)) {
        EXPECT_EQ(apply_room_event(*state.live_room, event), apply_room_event(expected, event));
    }
    EXPECT_EQ(read_live_room(state), expected);
    EXPECT_EQ(read_live_room(state).messages.size(), max_chat_entries);

    // Leaving the room empties both parts.
    set_live_room(state, std::nullopt);
    EXPECT_EQ(read_live_room(state), LiveRoomSnapshot{});
    EXPECT_FALSE(apply_room_event(*state.live_room, say));
}

TEST(LiveRoom, AReaderHandsTheViewItLetsGoOfLastToASweepAndChatLinesAreSharedNotCopied) {
    net::io_context reclaim;
    CockatriceConnectionState state;
    state.live_room = new_live_state(reclaim.get_executor());
    // The sweeps due on the reclaiming executor, run here (a timed one when it comes due); how many ran.
    auto run_reclaim = [&] {
        reclaim.restart();
        return reclaim.run_for(LiveRoomCell::reclaim_delay * 50);
    };
    set_live_room(state, joined_room({"alice"}).session);
    auto say = event_for(7);
    say.room_say.emplace().message = "hello";
    ASSERT_TRUE(apply_room_event(*state.live_room, say));

    // A reader holds a view while a writer replaces it. Letting go of it last frees nothing on the
    // reader's thread: the view goes to the sweep the writer armed, which frees it with no further write.
    auto held = live_room_view(state);
    const std::weak_ptr<const ChatLines> held_chat = held->messages;
    const std::weak_ptr<const ChatEntry> first_line = held->messages->front();
    const auto replaced = std::chrono::steady_clock::now();
    ASSERT_TRUE(apply_room_event(*state.live_room, say));
    EXPECT_EQ(live_room_view(state)->messages->front(), held->messages->front());  // the same line, not a copy
    held.reset();
    EXPECT_FALSE(held_chat.expired());
    // The reader queued nothing to run at once: before the armed sweep is due, nothing runs (checked
    // when this thread got here in time).
    reclaim.restart();
    const std::size_t before_due = reclaim.poll();
    if (std::chrono::steady_clock::now() - replaced < LiveRoomCell::reclaim_delay) {
        EXPECT_EQ(before_due, 0u);
    }
    EXPECT_EQ(before_due + run_reclaim(), 1u);
    EXPECT_TRUE(held_chat.expired());
    EXPECT_FALSE(first_line.expired());  // still shown

    // A reader that holds its view past the sweep armed for it queues one of its own, which runs at once.
    held = live_room_view(state);
    const std::weak_ptr<const ChatLines> held_past = held->messages;
    ASSERT_TRUE(apply_room_event(*state.live_room, say));
    EXPECT_EQ(run_reclaim(), 1u);  // the armed sweep, with nothing handed over yet
    held.reset();
    EXPECT_FALSE(held_past.expired());
    reclaim.restart();
    EXPECT_EQ(reclaim.poll(), 1u);
    EXPECT_TRUE(held_past.expired());

    // Views handed over while a sweep is due are freed by that one sweep.
    std::vector<std::shared_ptr<const LiveRoomView>> readers;
    std::vector<std::weak_ptr<const ChatLines>> chats;
    for (int i = 0; i < 3; ++i) {
        readers.push_back(live_room_view(state));
        chats.push_back(readers.back()->messages);
        ASSERT_TRUE(apply_room_event(*state.live_room, say));
    }
    readers.clear();
    EXPECT_EQ(run_reclaim(), 1u);
    for (const auto& chat : chats) EXPECT_TRUE(chat.expired());

    // A line that leaves the last view showing it is freed with that view.
    for (std::size_t i = 1; i < max_chat_entries; ++i) ASSERT_TRUE(apply_room_event(*state.live_room, say));
    EXPECT_TRUE(first_line.expired());

    // A view nobody holds is freed by the writer that replaces it: leaving the room frees the room and
    // its chat at once, and arms no sweep.
    const std::weak_ptr<const PublishedRoom> room = live_room_view(state)->session;
    const std::weak_ptr<const ChatEntry> last_line = live_room_view(state)->messages->back();
    set_live_room(state, std::nullopt);
    EXPECT_TRUE(room.expired());
    EXPECT_TRUE(last_line.expired());
    EXPECT_EQ(run_reclaim(), 0u);

    // A view handed over to an executor that is gone before its sweep runs is freed with the cell.
    std::weak_ptr<const PublishedRoom> stranded;
    {
        auto gone = std::make_unique<net::io_context>();
        CockatriceConnectionState other;
        other.live_room = new_live_state(gone->get_executor());
        set_live_room(other, joined_room({"alice"}).session);
        auto view = live_room_view(other);
        stranded = view->session;
        set_live_room(other, std::nullopt);
        view.reset();
        EXPECT_FALSE(stranded.expired());
        gone.reset();
    }
    EXPECT_TRUE(stranded.expired());
}

TEST(LiveRoom, AWriterFreesWhatWaitsForAnOverdueSweepAndAClosedExecutorIsGivenNone) {
    // An executor that never runs: the sweep armed on it never comes. Time is the test's.
    net::io_context stopped;
    auto now = std::make_shared<std::chrono::steady_clock::time_point>();
    CockatriceConnectionState state;
    state.live_room = new_live_state(stopped.get_executor(), [now] { return *now; });
    set_live_room(state, joined_room({"alice"}).session);
    auto say = event_for(7);
    say.room_say.emplace().message = "hello";
    auto held = live_room_view(state);
    const std::weak_ptr<const ChatLines> held_chat = held->messages;
    ASSERT_TRUE(apply_room_event(*state.live_room, say));  // arms the sweep
    held.reset();  // handed over to it
    // Writers before the sweep is overdue leave the view to it; the first one after frees it.
    *now += LiveRoomCell::reclaim_delay + LiveRoomCell::reclaim_overdue - std::chrono::nanoseconds(1);
    ASSERT_TRUE(apply_room_event(*state.live_room, say));
    EXPECT_FALSE(held_chat.expired());
    *now += std::chrono::nanoseconds(1);
    ASSERT_TRUE(apply_room_event(*state.live_room, say));
    EXPECT_TRUE(held_chat.expired());
    // While the sweep stays overdue, each writer frees what readers handed over since.
    held = live_room_view(state);
    const std::weak_ptr<const ChatLines> later_chat = held->messages;
    ASSERT_TRUE(apply_room_event(*state.live_room, say));
    held.reset();
    EXPECT_FALSE(later_chat.expired());
    ASSERT_TRUE(apply_room_event(*state.live_room, say));
    EXPECT_TRUE(later_chat.expired());

    // An executor whose context is destroyed after a sweep ran is given no further one: a reader that
    // lets go of a replaced view then frees it.
    auto gone = std::make_unique<net::io_context>();
    CockatriceConnectionState other;
    other.live_room = new_live_state(gone->get_executor());
    set_live_room(other, joined_room({"alice"}).session);
    auto view = live_room_view(other);
    set_live_room(other, joined_room({"bob"}).session);  // arms a sweep
    EXPECT_EQ(gone->run_for(LiveRoomCell::reclaim_delay * 50), 1u);
    gone.reset();
    const std::weak_ptr<const PublishedRoom> room = view->session;
    view = live_room_view(other);
    set_live_room(other, std::nullopt);  // would arm a sweep on the context that is gone
    view.reset();
    EXPECT_TRUE(room.expired());
}

TEST(LiveRoom, AContextThatShutsDownWithASweepDueLeavesNoViewWaiting) {
    const struct Case {
        const char* what;
        bool queued_by_reader;  // else the sweep a writer armed
    } cases[] = {{"a sweep armed by a writer", false}, {"a sweep queued by a reader", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto context = std::make_unique<net::io_context>();
        CockatriceConnectionState state;
        state.live_room = new_live_state(context->get_executor());
        set_live_room(state, joined_room({"alice"}).session);
        auto held = live_room_view(state);
        const std::weak_ptr<const PublishedRoom> waiting = held->session;
        set_live_room(state, joined_room({"bob"}).session);  // arms a sweep for the held view
        // The armed sweep runs with nothing handed over yet: the reader's hand-over queues one.
        if (c.queued_by_reader) {
            ASSERT_EQ(context->run_for(LiveRoomCell::reclaim_delay * 50), 1u);
        }
        held.reset();
        EXPECT_FALSE(waiting.expired());
        // The context shuts down with that sweep unrun: what waited for it goes with it.
        context.reset();
        EXPECT_TRUE(waiting.expired());
        // Views handed over later are freed at once.
        for (int i = 0; i < 2; ++i) {
            held = live_room_view(state);
            const std::weak_ptr<const PublishedRoom> later = held->session;
            set_live_room(state, joined_room({"carol"}).session);
            held.reset();
            EXPECT_TRUE(later.expired());
        }
    }
}

// A service of the context that publishes a change while the context shuts down: services shut down
// newest first, so it runs before the cell's watch of the context has seen the shutdown.
class PublishOnShutdown final : public net::execution_context::service {
public:
    static inline net::execution_context::id id;
    explicit PublishOnShutdown(net::execution_context& context) : net::execution_context::service(context) {}
    std::function<void()> publish;

private:
    void shutdown() override {
        if (publish) publish();
    }
};

TEST(LiveRoom, ASweepArmedAsTheContextShutsDownGoesWithTheContext) {
    // The sweep's timer is the context's first, made while the context shuts down: what waits for it
    // is freed when the context goes, not kept for a sweep that never runs.
    auto context = std::make_unique<net::io_context>();
    CockatriceConnectionState state;
    state.live_room = new_live_state(context->get_executor());
    set_live_room(state, joined_room({"alice"}).session);
    auto held = live_room_view(state);
    const std::weak_ptr<const PublishedRoom> waiting = held->session;
    auto& publisher = net::use_service<PublishOnShutdown>(*context);
    publisher.publish = [&] {
        set_live_room(state, joined_room({"bob"}).session);  // arms the timed sweep for the held view
        held.reset();  // handed over to it
    };
    context.reset();
    EXPECT_TRUE(waiting.expired());
    // The context is gone: a view handed over now is freed at once.
    held = live_room_view(state);
    const std::weak_ptr<const PublishedRoom> later = held->session;
    set_live_room(state, std::nullopt);
    held.reset();
    EXPECT_TRUE(later.expired());
}

TEST(KeptText, ClipsAtACharacterBoundaryAndMarksTheCut) {
    const std::string mark(clipped_mark);
    struct Case {
        const char* what;
        std::string text;
        std::size_t limit;
        std::string kept;
    } const cases[] = {
        {"fits", "hello", 5, "hello"},
        {"ASCII", "hello world", 8, "hello" + mark},
        {"a two-byte character across the cut", "ab\xC3\xA9xyz", 6, "ab" + mark},
        {"a four-byte character just before the cut", "\xF0\x9F\x82\xA1zzzz", 7, "\xF0\x9F\x82\xA1" + mark},
        {"not UTF-8: a run of continuation bytes", std::string(10, '\x80'), 6, std::string(3, '\x80') + mark},
        {"a limit below the mark", "hello", 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(clip_text(c.text, c.limit), c.kept);
        EXPECT_LE(clip_text(c.text, c.limit).size(), c.limit);
    }
}

// The bytes the heap holds for the program: what the sanitizer's allocator hands out, or glibc's.
std::size_t heap_in_use() {
#ifdef QM_SANITIZER_HEAP
    return __sanitizer_get_current_allocated_bytes();
#else
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

TEST(LiveRoom, ChatLinesAreClippedAndTheChatStaysWithinItsBudget) {
    CockatriceConnectionState state;
    set_live_room(state, joined_room({"alice"}).session);
    auto expected = joined_room({"alice"});
    // 200 lines of 8 MB, from a server that sends what it likes: the chat keeps each line's first
    // 8 KiB and the newest lines that fit in its budget.
    auto say = event_for(7);
    say.room_say.emplace().message = std::string(8'000'000, 'x');
    say.room_say->name = std::string(1000, 'n');
    auto send_lines = [&](auto& live) {
        for (int i = 0; i < 200; ++i) {
            say.room_say->time_of = static_cast<std::uint64_t>(i);
            ASSERT_TRUE(apply_room_event(live, say));
        }
    };
    const std::size_t heap_before = heap_in_use();
    send_lines(*state.live_room);
    const auto view = live_room_view(state);
    EXPECT_LE(view->chat_bytes, max_chat_bytes);
    EXPECT_LT(heap_in_use() - heap_before, max_chat_bytes + max_chat_bytes / 4);
    send_lines(expected);
    const auto& line = *view->messages->back();
    EXPECT_EQ(line.message.size(), max_chat_message_bytes);
    EXPECT_TRUE(line.message.ends_with(clipped_mark));
    EXPECT_EQ(line.timestamp, 199u);
    EXPECT_EQ(line.author.size(), max_short_text_bytes);
    // The oldest lines went: as many as fit remain, the published chat the same as the record's.
    const std::size_t fit = max_chat_bytes / chat_line_bytes(line);
    EXPECT_EQ(view->messages->size(), fit);
    EXPECT_EQ(view->messages->front()->timestamp, 200 - fit);
    EXPECT_EQ(view->snapshot(), expected);

    // Short lines fill the chat again up to 200 lines.
    say.room_say->message = "hi";
    say.room_say->name = "alice";
    for (std::size_t i = 0; i < max_chat_entries; ++i) ASSERT_TRUE(apply_room_event(*state.live_room, say));
    EXPECT_EQ(read_live_room(state).messages, std::vector<ChatEntry>(max_chat_entries, ChatEntry{"alice", "hi", "user", 199}));
}

std::vector<std::string> sorted_names(std::vector<std::string> names) {
    std::stable_sort(names.begin(), names.end(), name_key_less);
    return names;
}

TEST(LiveRoom, ARoomOfAHundredThousandUsersKeepsItsLimitAndAJoinSharesAllButAPath) {
    // One user past the limit, every thousandth with a name longer than a real one.
    CockatriceConnectionState state;
    const std::size_t heap_before = heap_in_use();
    auto response = with_code(1);
    auto& info = response.join_room.emplace().room_info.emplace();
    info.room_id = 7;
    const std::string long_tail(300, 'z');
    auto name = [&](std::size_t i) { return "u" + std::to_string(i) + (i % 1000 == 5 ? long_tail : ""); };
    for (std::size_t i = 0; i <= max_room_users; ++i) info.user_list.emplace_back().name = name(i);
    {
        auto joined = interpret_join_room_response(response, 7);
        ASSERT_TRUE(joined);
        ASSERT_EQ(joined->users.size(), max_room_users);
        EXPECT_EQ(joined->users[5].name.size(), max_short_text_bytes);
        set_live_room(state, std::move(*joined));
    }
    response = Response{};
    const auto at_join = live_room_view(state);
    // What the heap holds for the room is what the room counts, give or take the allocator's rounding.
    EXPECT_LT(heap_in_use() - heap_before, at_join->kept_bytes() + at_join->kept_bytes() / 4);
    EXPECT_LT(at_join->kept_bytes(), max_room_users * (sizeof(UserSummary) + 2 * max_short_text_bytes));

    auto join = [&](const std::string& name) {
        auto event = event_for(7);
        event.join_room.emplace().user_info = ServerInfoUser{};
        event.join_room->user_info->name = name;
        return apply_room_event(*state.live_room, event);
    };
    auto leave = [&](const std::string& name) {
        auto event = event_for(7);
        event.leave_room.emplace().name = name;
        return apply_room_event(*state.live_room, event);
    };
    auto users = [&] { return live_room_view(state)->session->users; };

    // The room is full: a newcomer is not kept, until a leave makes room. The first join kept sorts
    // the server's order, and a user who joins again is kept once.
    ASSERT_TRUE(join("newcomer"));
    EXPECT_EQ(users().size(), max_room_users);
    ASSERT_TRUE(leave(name(5)));  // clipped as the list holds it
    EXPECT_EQ(users().size(), max_room_users - 1);
    ASSERT_TRUE(join("newcomer"));
    ASSERT_TRUE(join("newcomer"));
    EXPECT_EQ(users().size(), max_room_users);
    // A join shares every leaf of the list but the one or two it changes.
    ASSERT_TRUE(leave(name(6)));
    const UserList before = users();
    ASSERT_TRUE(join("Newcomer"));
    const UserList after = users();
    EXPECT_EQ(after.size(), max_room_users);
    auto old_pieces = before.pieces(), new_pieces = after.pieces();
    std::sort(old_pieces.begin(), old_pieces.end());
    std::sort(new_pieces.begin(), new_pieces.end());
    std::vector<const void*> shared;
    std::set_intersection(old_pieces.begin(), old_pieces.end(), new_pieces.begin(), new_pieces.end(), std::back_inserter(shared));
    EXPECT_GE(shared.size() + 2, new_pieces.size());
    EXPECT_GT(new_pieces.size(), 500u);
    // The room's summary and games are shared as they were.
    EXPECT_EQ(live_room_view(state)->session->room, at_join->session->room);
    EXPECT_EQ(live_room_view(state)->session->games, at_join->session->games);
    const auto names = [&] {
        std::vector<std::string> out;
        users().for_each([&](const UserSummary& user) { out.push_back(user.name); });
        return out;
    }();
    EXPECT_EQ(names, sorted_names(names));
    EXPECT_EQ(std::count(names.begin(), names.end(), "newcomer"), 1);
    EXPECT_EQ(std::find(names.begin(), names.end(), "newcomer") + 1, std::find(names.begin(), names.end(), "Newcomer"));
}

TEST(LiveRoom, TheSharedUserListFollowsJoinsAndLeavesAsTheRecordDoes) {
    // Enough users for a tree three levels deep, in the server's order; then joins and leaves of names
    // that differ only in letter case, so that leaves split; then most of the room leaves in name order,
    // emptying and merging leaves and the nodes above them; then the room fills again.
    constexpr std::uint32_t users = 9000;
    std::vector<std::string> server_order;
    for (std::uint32_t i = 0; i < users; ++i) server_order.push_back((i % 3 ? "p" : "P") + std::to_string(i * 7919 % users));
    CockatriceConnectionState state;
    set_live_room(state, joined_room(server_order).session);
    auto expected = joined_room(server_order);
    auto apply = [&](const RoomEvent& event) {
        apply_room_event(*state.live_room, event);
        apply_room_event(expected, event);
    };
    auto join = [](const std::string& name) {
        auto event = event_for(7);
        event.join_room.emplace().user_info = ServerInfoUser{};
        event.join_room->user_info->name = name;
        return event;
    };
    auto leave = [](const std::string& name) {
        auto event = event_for(7);
        event.leave_room.emplace().name = name;
        return event;
    };
    std::uint32_t seed = 12345;
    auto random_name = [&] {
        seed = seed * 1103515245u + 12345u;
        const std::uint32_t n = (seed >> 8) % (2 * users);
        return (n % 2 ? "P" : "p") + std::to_string(n / 2);
    };
    for (int step = 0; step < 200; ++step) apply(leave(random_name()));  // while the server's order stands
    ASSERT_EQ(read_live_room(state), expected);
    for (int step = 0; step < 1000; ++step) apply(step % 3 ? join(random_name()) : leave(random_name()));
    ASSERT_EQ(read_live_room(state), expected);
    // Leaving in name order, the room holds the names that have not left, in order.
    const auto before = read_live_room(state);
    std::vector<std::string> names;
    for (const auto& user : before.session->users) names.push_back(user.name);
    auto names_now = [&] {
        std::vector<std::string> out;
        live_room_view(state)->session->users.for_each([&](const UserSummary& user) { out.push_back(user.name); });
        return out;
    };
    const std::size_t leaving = names.size() * 9 / 10;
    for (std::size_t i = 0; i < leaving; ++i) {
        apply_room_event(*state.live_room, leave(names[i]));
        if (i % 1000 == 0) {
            ASSERT_EQ(names_now(), std::vector<std::string>(names.begin() + static_cast<std::ptrdiff_t>(i) + 1, names.end()))
                << i;
        }
    }
    ASSERT_EQ(names_now(), std::vector<std::string>(names.begin() + static_cast<std::ptrdiff_t>(leaving), names.end()));
    expected = read_live_room(state);
    for (int step = 0; step < 2000; ++step) apply(join(random_name()));
    ASSERT_EQ(read_live_room(state), expected);
}

TEST(LiveRoom, ReadersSeeWholeViewsWhileAWriterPublishes) {
    CockatriceConnectionState state;
    set_live_room(state, joined_room({}).session);
    const auto events = busy_room_events(3000, 7);
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    const auto folded = [](const UserSummary& a, const UserSummary& b) {
        return std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
                                            [](char x, char y) { return std::tolower(x) < std::tolower(y); });
    };
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            while (!done.load()) {
                const LiveRoomSnapshot live = read_live_room(state);
                ASSERT_TRUE(live.session);
                // Users stay sorted and chat lines in order: no reader sees a view half written.
                const auto& users = live.session->users;
                ASSERT_TRUE(std::is_sorted(users.begin(), users.end(), folded));
                int previous = -1;
                for (const auto& line : live.messages) {
                    const int n = std::stoi(line.message.substr(5));
                    ASSERT_GT(n, previous);
                    previous = n;
                }
                ASSERT_LE(live.messages.size(), max_chat_entries);
                reads.fetch_add(1);
            }
        });
    }
    for (const auto& event : events) apply_room_event(*state.live_room, event);
    while (reads.load() < 100) std::this_thread::yield();
    done = true;
    for (auto& reader : readers) reader.join();
    auto expected = joined_room({});
    for (const auto& event : events) apply_room_event(expected, event);
    EXPECT_EQ(read_live_room(state), expected);
}

TEST(RoomEvents, JoinResponseKeepsTheServersOrder) {
    auto response = with_code(1);
    auto& info = response.join_room.emplace().room_info.emplace();
    info.room_id = 3;
    info.user_list.push_back(ServerInfoUser{});
    info.user_list[0].name = "zed";
    info.user_list.push_back(ServerInfoUser{});
    info.user_list[1].name = "amy";
    auto session = interpret_join_room_response(response, 3);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->users[0].name, "zed");
    EXPECT_EQ(interpret_join_room_response(with_code(1), 3).error(),
              "The server accepted the room join without returning room data.");
    EXPECT_EQ(interpret_join_room_response(with_code(6), 3).error(),
              "Could not join room 3 (response 6): the requested room or user was not found.");
}

}  // namespace
}  // namespace quillmere::cockatrice::connection
