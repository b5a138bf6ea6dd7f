#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <memory>
#include <thread>

#include "cockatrice/connection/connection_state.hpp"
#include "cockatrice/connection/identity.hpp"
#include "cockatrice/connection/password_hash.hpp"
#include "cockatrice/connection/record_builders.hpp"
#include "cockatrice/connection/response_codes.hpp"
#include "cockatrice/connection/rooms.hpp"

namespace quillmere::cockatrice::connection {
namespace {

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

TEST(LiveRoom, AViewNobodyHoldsIsFreedAtOnceAndChatLinesAreSharedNotCopied) {
    CockatriceConnectionState state;
    set_live_room(state, joined_room({"alice"}).session);
    auto say = event_for(7);
    say.room_say.emplace().message = "hello";
    ASSERT_TRUE(apply_room_event(*state.live_room, say));

    // A reader holds a view while a writer replaces it; letting go of it last frees it, with no
    // further write.
    auto held = live_room_view(state);
    const std::weak_ptr<const LiveRoomView> held_view = held;
    const std::weak_ptr<const ChatLines> held_chat = held->messages;
    const std::weak_ptr<const ChatEntry> first_line = held->messages->front();
    ASSERT_TRUE(apply_room_event(*state.live_room, say));
    EXPECT_EQ(live_room_view(state)->messages->front(), held->messages->front());  // the same line, not a copy
    held.reset();
    EXPECT_TRUE(held_view.expired());
    EXPECT_TRUE(held_chat.expired());
    EXPECT_FALSE(first_line.expired());  // still shown

    // A line that leaves the last view showing it is freed with that view.
    for (std::size_t i = 1; i < max_chat_entries; ++i) ASSERT_TRUE(apply_room_event(*state.live_room, say));
    EXPECT_TRUE(first_line.expired());

    // A view nobody holds is freed by the writer that replaces it: leaving the room frees the room and
    // its chat at once.
    const std::weak_ptr<const LiveRoomView> last_view = live_room_view(state);
    const std::weak_ptr<const RoomSession> room = live_room_view(state)->session;
    const std::weak_ptr<const ChatEntry> last_line = live_room_view(state)->messages->back();
    set_live_room(state, std::nullopt);
    EXPECT_TRUE(last_view.expired());
    EXPECT_TRUE(room.expired());
    EXPECT_TRUE(last_line.expired());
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
