// The JSON answers: every record's exact bytes, key order, nulls and empty lists, and escaping.

#include "bridge/result_json.hpp"
#include "call.hpp"
#include "cockatrice/connection/rooms.hpp"

#include <gtest/gtest.h>

namespace quillmere::bridge::test {
namespace {

using namespace cockatrice::connection;
using cockatrice::ServerSummary;

// Edge values for the summary: quotes in serverName must be escaped, and latencyMs at
// 18446744073709551615 (2^64 - 1) must print as an exact unsigned integer.
ServerSummary summary() {
    ServerSummary s;
    s.host = "example.org";
    s.port = 4748;
    s.transport = "ws";
    s.serverName = "Example \"main\" server";
    s.serverVersion = "2.9.0";
    s.protocolVersion = 14;
    s.supportsPasswordHash = true;
    s.compatible = true;
    s.latencyMs = 18446744073709551615u;
    return s;
}

// The game uses a negative id and the lowest int32 roomId. It is written as -2147483647 - 1
// because the literal 2147483648 does not fit in int. spectatorCount is set to 4294967295 (2^32 -
// 1), and the description and creator name need a tab escape and non-ASCII bytes.
GameSummary game() {
    GameSummary g;
    g.gameId = -7;
    g.roomId = -2147483647 - 1;
    g.description = "Tab\there";
    g.creatorName = "Zoë";
    g.withPassword = true;
    g.maxPlayers = 4;
    g.playerCount = 2;
    g.spectatorCount = 4294967295u;
    g.spectatorsAllowed = true;
    g.gameTypeIds = {3, -1};
    return g;
}

// The braced list is positional, so its order follows RoomSummary's members: id, name,
// description, counts, autoJoin, game types, permission level.
RoomSummary room() { return RoomSummary{1, "Lobby", "Main room", 2, 30, true, {"Standard", "Commander"}, "none"}; }

// supportedProtocolVersion is not set by summary(); the 14 here is what result_json writes for it.
constexpr std::string_view summary_json =
    R"({"host":"example.org","port":4748,"transport":"ws","serverName":"Example \"main\" server",)"
    R"("serverVersion":"2.9.0","protocolVersion":14,"supportedProtocolVersion":14,"supportsPasswordHash":true,)"
    R"("compatible":true,"latencyMs":18446744073709551615})";
// The four flags game() never sets still appear as false, so default values are printed rather
// than omitted.
constexpr std::string_view game_json =
    R"({"gameId":-7,"roomId":-2147483648,"description":"Tab\there","creatorName":"Zoë","withPassword":true,)"
    R"("maxPlayers":4,"playerCount":2,"spectatorCount":4294967295,"spectatorsAllowed":true,)"
    R"("spectatorsNeedPassword":false,"onlyRegistered":false,"started":false,"closed":false,"gameTypeIds":[3,-1]})";
constexpr std::string_view room_json =
    R"({"roomId":1,"name":"Lobby","description":"Main room","gameCount":2,"playerCount":30,"autoJoin":true,)"
    R"("gameTypes":["Standard","Commander"],"permissionLevel":"none"})";

TEST(ResultJson, EveryRecordWithItsKeysInOrder) {
    EXPECT_EQ(result_json(summary()), summary_json);
    EXPECT_EQ(result_json(game()), game_json);
    EXPECT_EQ(result_json(room()), room_json);

    // An empty missingFeatures list must come out as [] rather than null.
    const AuthenticatedUser user{"alice", 4294967295u, true, "Example", {}};
    const std::string user_json =
        R"({"userName":"alice","userLevel":4294967295,"registered":true,"serverName":"Example","missingFeatures":[]})";
    EXPECT_EQ(result_json(user), user_json);
    EXPECT_EQ(result_json(AuthenticatedUser{"bob", 0, false, "S", {"f1", "f2"}}),
              R"({"userName":"bob","userLevel":0,"registered":false,"serverName":"S","missingFeatures":["f1","f2"]})");

    // The C++ literal holds one backslash; the JSON must show it doubled. The summary and the user
    // are nested with the same bytes as when written alone.
    ConnectionStatus status{"authenticated", "it \\ broke", summary(), user};
    EXPECT_EQ(result_json(status), R"({"phase":"authenticated","lastError":"it \\ broke","lastServer":)" +
                                       std::string(summary_json) + R"(,"authenticatedUser":)" + user_json + "}");

    const UserSummary person{"carol", 1, true, "NZ"};
    const std::string person_json = R"({"name":"carol","userLevel":1,"registered":true,"country":"NZ"})";
    EXPECT_EQ(result_json(person), person_json);

    // The timestamp 1700000000000 exceeds 32 bits, which checks that it is printed as a 64-bit
    // integer.
    const ChatEntry line{"bob", "hi\r\n\"all\"", "user", 1700000000000u};
    const std::string line_json = R"({"author":"bob","message":"hi\r\n\"all\"","kind":"user","timestamp":1700000000000})";
    EXPECT_EQ(result_json(line), line_json);

    const RoomSession joined{room(), {person}, {game()}};
    const std::string joined_json =
        R"({"room":)" + std::string(room_json) + R"(,"users":[)" + person_json + R"(],"games":[)" + std::string(game_json) + "]}";
    EXPECT_EQ(result_json(joined), joined_json);
    // Empty users and games come out as [], not null.
    EXPECT_EQ(result_json(RoomSession{room(), {}, {}}), R"({"room":)" + std::string(room_json) + R"(,"users":[],"games":[]})");

    EXPECT_EQ(result_json(LiveRoomSnapshot{joined, {line, line}}),
              R"({"session":)" + joined_json + R"(,"messages":[)" + line_json + "," + line_json + "]}");

    EXPECT_EQ(
        result_json(GameJoinResult{game(), -1, -2, true, false, true}),
        R"({"game":)" + std::string(game_json) + R"(,"hostId":-1,"playerId":-2,"spectator":true,"judge":false,"resuming":true})");
    // Clearing the type list checks the last key's empty list and the closing brace.
    GameSummary untyped = game();
    untyped.gameTypeIds.clear();
    EXPECT_TRUE(result_json(untyped).ends_with(R"("closed":false,"gameTypeIds":[]})"));

    EXPECT_EQ(result_json(RegistrationResult{"bob", true, "Account created."}),
              R"({"userName":"bob","requiresActivation":true,"message":"Account created."})");
    EXPECT_EQ(result_json(ActivationResult{"bob", "Account activated. You can now log in."}),
              R"({"userName":"bob","message":"Account activated. You can now log in."})");
    EXPECT_EQ(result_json(std::vector<RoomSummary>{room(), room()}),
              "[" + std::string(room_json) + "," + std::string(room_json) + "]");
    // An empty vector of records gives just "[]".
    EXPECT_EQ(result_json(std::vector<RoomSummary>{}), "[]");
}

TEST(ResultJson, StatusAndLiveRoomRightAfterStartUp) {
    const CockatriceConnectionState connection;
    // A new state has no phase data yet, so every absent record is written as null.
    const auto status = call(connection, "cockatrice_connection_status", "{}");
    ASSERT_TRUE(status && *status);
    EXPECT_EQ(**status, R"({"phase":"offline","lastError":null,"lastServer":null,"authenticatedUser":null})");
    // Even when a session argument is given, a state with no live room answers with a null session
    // and no messages.
    const auto live = call(connection, "cockatrice_live_room", R"({"session": 1})");
    ASSERT_TRUE(live && *live);
    EXPECT_EQ(**live, R"({"session":null,"messages":[]})");
}

// The command answers from the shared live room. The answer must equal what result_json writes
// from a copy taken by read_live_room.
TEST(ResultJson, TheLiveRoomAnswerIsWrittenFromThePublishedViewAsFromItsCopy) {
    const CockatriceConnectionState state;
    RoomSession joined;
    joined.room = room();
    joined.users = {UserSummary{"alice", 1, true, "NZ"}};
    joined.games = {game()};
    set_live_room(state, joined);
    for (const char* line : {"hello \"all\"", "second"}) {
        cockatrice::RoomEvent say;
        say.room_id = joined.room.roomId;
        say.room_say.emplace().message = line;
        say.room_say->name = "alice";
        // The event carries the joined room's id, so apply_room_event accepts it and adds a chat
        // line.
        ASSERT_TRUE(apply_room_event(*state.live_room, say));
    }
    const auto live = call(state, "cockatrice_live_room", "{}");
    ASSERT_TRUE(live && *live);
    EXPECT_EQ(**live, result_json(read_live_room(state)));
    // Both lines have timestamp 0 because the events set none.
    EXPECT_EQ(**live, R"({"session":{"room":)" + std::string(room_json) +
                          R"(,"users":[{"name":"alice","userLevel":1,"registered":true,"country":"NZ"}],"games":[)" +
                          std::string(game_json) +
                          R"(]},"messages":[{"author":"alice","message":"hello \"all\"","kind":"user","timestamp":0},)"
                          R"({"author":"alice","message":"second","kind":"user","timestamp":0}]})");

    // Enough users for the list to be split in pieces: the answer lists them all, in order.
    for (int i = 0; i < 300; ++i) {
        cockatrice::RoomEvent join;
        join.room_id = joined.room.roomId;
        // Since 37 and 300 share no factor, i * 37 % 300 visits each of 0 to 299 once in a
        // shuffled order; for example, i = 1 gives user37 and i = 9 gives user33. With alice that
        // makes 301 users.
        join.join_room.emplace().user_info.emplace().name = "user" + std::to_string(i * 37 % 300);
        ASSERT_TRUE(apply_room_event(*state.live_room, join));
    }
    const auto crowded = call(state, "cockatrice_live_room", "{}");
    ASSERT_TRUE(crowded && *crowded);
    ASSERT_EQ(read_live_room(state).session->users.size(), 301u);
    EXPECT_EQ(**crowded, result_json(read_live_room(state)));
}

TEST(ResultJson, TextsAreEscapedAsJsonRequiresAndReadBackUnchanged) {
    const struct {
        std::string text;
        std::string json;
    } cases[] = {
        {"plain", R"("plain")"},
        {"quote \" and backslash \\", R"("quote \" and backslash \\")"},
        {"line\nbreak\rreturn\ttab\bback\fform", R"("line\nbreak\rreturn\ttab\bback\fform")"},
        {std::string("nul\0one\x01unit\x1f", 13), R"("nul\u0000one\u0001unit\u001f")"},
        {"del \x7f stays", "\"del \x7f stays\""},
        {"UTF-8 stays: Zoë, 東京, 🂡", "\"UTF-8 stays: Zoë, 東京, 🂡\""},
        {"slash / stays", R"("slash / stays")"},
    };
    // Each text must survive writing and parsing back byte for byte. The NUL case is built with an
    // explicit length of 13 so its zero byte is kept.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(json_string(c.text), c.json);
        EXPECT_EQ(nlohmann::json::parse(json_string(c.text)).get<std::string>(), c.text);
    }
    // Bytes that are not UTF-8 cannot reach the page as they are: each becomes U+FFFD.
    const struct {
        std::string text;
        std::string json;
    } broken[] = {
        {"a\xff"
         "b",
         "\"a\xEF\xBF\xBD"
         "b\""},
        {"cut \xE6\x9D", "\"cut \xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"overlong \xC0\xAF", "\"overlong \xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"surrogate \xED\xA0\x80", "\"surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"above U+10FFFF \xF4\x90\x80\x80", "\"above U+10FFFF \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    // For these cases only well-formedness is checked, because the replaced bytes cannot read back
    // as the input.
    for (const auto& c : broken) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(json_string(c.text), c.json);
        EXPECT_TRUE(nlohmann::json::accept(json_string(c.text)));
    }
}

}  // namespace
}  // namespace quillmere::bridge::test
