/*
 * Pins the protobuf codec's behaviour for CommandContainer and ServerMessage: exact encoded bytes,
 * round trips back to equal records, skipping of unknown fields and groups, merging of repeated
 * sub-messages, and decode error texts whose field paths run innermost first. Further tests cover
 * the nesting budget, lists that are sized once, and the OptionalString holder. The wire_helpers
 * functions build inputs field by field, so each expected byte string can be traced by hand.
 */
#include "cockatrice/protocol/codec.hpp"
#include "wire_helpers.hpp"

#include <gtest/gtest.h>

namespace quillmere::cockatrice {
namespace {

using namespace test;

TEST(Codec, EncodesPingContainerToTheKnownSixBytes) {
    CommandContainer container;
    container.session_command.emplace_back().ping.emplace();
    // 0xA2 0x06 is the varint 802, which is field 100 (session_command) with wire type 2. After
    // the length 3, 0xC2 0x3E is 8002, field 1000 (ping), followed by an empty length.
    EXPECT_EQ(encode_command_container(container), (Bytes{0xA2, 0x06, 0x03, 0xC2, 0x3E, 0x00}));
}

TEST(Codec, EncodingByteVectors) {
    struct Case {
        const char* name;
        CommandContainer container;
        Bytes expected;
    };
    CommandContainer absent_bool, false_bool, login, say, ids;
    // Encodes as 0xB2 0x06 (field 102, room_command), then 0xDA 0x3E (field 1003, join_game), then
    // 08 01. The zigzag sint32 maps -1 to 1, and the unset spectator adds nothing.
    absent_bool.room_command.emplace_back().join_game.emplace().game_id = -1;
    // Here the join_game body is 18 00, field 3 with the value 0, because a present false is still
    // written.
    false_bool.room_command.emplace_back().join_game.emplace().spectator = false;
    {
        auto& l = login.session_command.emplace_back().login.emplace();
        l.user_name = "ab";
        l.password = "";
        l.client_features = {"x", ""};
    }
    say.room_id = 3;
    say.room_command.emplace_back().room_say.emplace().message = "hi";
    // 300 encodes as AC 02 (0x2C + 2·128), and the game_id of 0 is written as field 10 with the
    // value 0 because it is present.
    ids.cmd_id = 300;
    ids.game_id = 0;
    Case const cases[] = {
        {"empty container", CommandContainer{}, {}},
        {"sint32 zigzag, absent bools not written", absent_bool, {0xB2, 0x06, 0x05, 0xDA, 0x3E, 0x02, 0x08, 0x01}},
        {"present false bool written", false_bool, {0xB2, 0x06, 0x05, 0xDA, 0x3E, 0x02, 0x18, 0x00}},
        {"present empty string and repeated strings", login,
         ld(100, ld(1001, cat({ld(1, text("ab")), ld(2, {}), ld(5, text("x")), ld(5, {})})))},
        {"room id before room command", say, cat({{0xA0, 0x01, 0x03}, ld(102, ld(1001, ld(1, text("hi"))))})},
        {"zero kept when present", ids, {0x08, 0xAC, 0x02, 0x50, 0x00}},
    };
    // Each case must encode to its bytes exactly and then decode back to an equal container.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const bytes = encode_command_container(c.container);
        EXPECT_EQ(bytes, c.expected);
        auto decoded = decode_command_container(bytes);
        ASSERT_TRUE(decoded.has_value()) << decoded.error().text();
        EXPECT_EQ(*decoded, c.container);
    }
}

TEST(Codec, NegativeEnumerationTakesTenBytesAndComesBackAsItWent) {
    ServerMessage message;
    // An int32 enum of -1 is sign-extended to 64 bits, so its varint is nine 0xFF bytes and then
    // 0x01. The response length 0x0B counts the key 0x10 plus those ten bytes.
    message.response.emplace().response_code = -1;
    auto const bytes = encode_server_message(message);
    EXPECT_EQ(bytes, cat({{0x12, 0x0B, 0x10}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}}));
    auto decoded = decode_server_message(bytes);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->response->response_code, -1);
}

// An empty input is a valid message with no fields set, for both record types.
TEST(Codec, EmptyInputDecodesToEmptyRecords) {
    auto message = decode_server_message({});
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(*message, ServerMessage{});
    auto container = decode_command_container({});
    ASSERT_TRUE(container.has_value());
    EXPECT_EQ(*container, CommandContainer{});
}

TEST(Codec, UnknownFieldsAndGroupsAreSkipped) {
    // A user with field 5 (not modelled), a nested group, fixed-width and unknown varint fields.
    Bytes const user =
        cat({ld(1, text("ann")), ld(5, text("skipped")), key(20, 3), key(21, 3), key(1, 0), varint(7), key(21, 4), key(20, 4),
             key(22, 1), Bytes(8, 0xAA), key(23, 5), Bytes(4, 0xBB), key(24, 0), varint(1ull << 40), key(2, 0), varint(3)});
    // Unknown top-level fields 99 and 77 bracket the nested path session_event → list_rooms →
    // room_list → user_list.
    Bytes const bytes = cat({key(99, 0), varint(5), ld(3, ld(1004, ld(1, ld(8, user)))), ld(77, text("tail"))});
    auto decoded = decode_server_message(bytes);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().text();
    ServerMessage expected;
    auto& u = expected.session_event.emplace().list_rooms.emplace().room_list.emplace_back().user_list.emplace_back();
    u.name = "ann";
    u.user_level = 3;
    EXPECT_EQ(*decoded, expected);
}

TEST(Codec, GameTypesDecodeTheSamePackedOrNotAndEncodeUnpacked) {
    // Game types are zigzag sint32: the varints 3, 4 and 0 decode to -2, 2 and 0 whether sent
    // packed, unpacked or mixed. Re-encoding always yields the unpacked form.
    Bytes const unpacked = cat({key(7, 0), varint(3), key(7, 0), varint(4), key(7, 0), varint(0)});
    Bytes const packed = ld(7, cat({varint(3), varint(4), varint(0)}));
    Bytes const mixed = cat({key(7, 0), varint(3), ld(7, cat({varint(4), varint(0)}))});
    for (auto const& game : {unpacked, packed, mixed}) {
        auto decoded = decode_server_message(ld(5, ld(1003, ld(1, game))));
        ASSERT_TRUE(decoded.has_value()) << decoded.error().text();
        auto const& g = decoded->room_event->list_games->game_list.at(0);
        EXPECT_EQ(g.game_types, (std::vector<std::int32_t>{-2, 2, 0}));
        EXPECT_EQ(encode_server_message(*decoded), ld(5, ld(1003, ld(1, unpacked))));
    }
}

TEST(Codec, ListsAreAllocatedAtTheirFinalSize) {
    // A packed run followed by unpacked entries: every entry is counted before the list is filled.
    Bytes const game = cat({ld(7, repeat(varint(2), 200)), repeat(cat({key(7, 0), varint(4)}), 30)});
    auto decoded = decode_server_message(ld(5, ld(1003, ld(1, game))));
    ASSERT_TRUE(decoded.has_value()) << decoded.error().text();
    auto const& types = decoded->room_event->list_games->game_list.at(0).game_types;
    EXPECT_EQ(types.size(), 230u);
    EXPECT_EQ(types.capacity(), types.size());
}

TEST(Codec, RawEventsAreHeldWithoutParsing) {
    // user_joined (field 1007) is kept as its raw bytes, so even bytes that would not parse as a
    // message decode successfully.
    Bytes const garbage = {0xFF, 0xFF, 0x0F, 0x07};  // not a valid message
    auto decoded = decode_server_message(ld(3, ld(1007, garbage)));
    ASSERT_TRUE(decoded.has_value()) << decoded.error().text();
    auto const held = *decoded->session_event->user_joined;
    EXPECT_EQ(Bytes(held.begin(), held.end()), garbage);
}

TEST(Codec, AbsentAndFalseBoolsDiffer) {
    ServerMessage absent, present;
    absent.room_event.emplace().list_games.emplace().game_list.emplace_back();
    present = absent;
    // Setting started to false makes the record present and unequal, and it lengthens the
    // encoding, while the absent one writes nothing.
    present.room_event->list_games->game_list[0].started = false;
    EXPECT_NE(absent, present);
    EXPECT_EQ(encode_server_message(present).size(), encode_server_message(absent).size() + 3);
}

TEST(Codec, RepeatedSingularMessageMerges) {
    // Two occurrences of server_identification (field 500) in two session_event occurrences merge.
    // server_name comes from the later one, server_version survives from the earlier, and
    // protocol_version 14 is added by the later.
    Bytes const first = ld(500, cat({ld(1, text("one")), ld(2, text("v1"))}));
    Bytes const second = ld(500, cat({ld(1, text("two")), key(3, 0), varint(14)}));
    auto decoded = decode_server_message(cat({ld(3, first), ld(3, second)}));
    ASSERT_TRUE(decoded.has_value()) << decoded.error().text();
    auto const& id = *decoded->session_event->server_identification;
    EXPECT_EQ(id.server_name, "two");
    EXPECT_EQ(id.server_version, "v1");
    EXPECT_EQ(id.protocol_version, 14u);
    EXPECT_FALSE(id.server_options.has_value());
}

TEST(Codec, OutOfRangeEnumerationsAndWideIntegersKeepWhatCame) {
    // A response code of 1000 and a uint32 field sent as a 64-bit varint (low 32 bits kept).
    Bytes const bytes = cat({ld(2, cat({key(2, 0), varint(1000)})), ld(3, ld(500, cat({key(3, 0), varint(0x1'0000'000Eull)})))});
    auto decoded = decode_server_message(bytes);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().text();
    EXPECT_EQ(decoded->response->response_code, 1000);
    EXPECT_EQ(decoded->session_event->server_identification->protocol_version, 14u);
}

// Every decode error text starts with this fixed prefix, then the path entries as "Type.field: ",
// then the description.
std::string prefixed(std::string_view rest) { return "failed to decode Protobuf message: " + std::string(rest); }

TEST(Codec, DecodeErrorsCarryExactTextsAndPaths) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::string text;
    };
    Bytes const bad_description = ld(4, Bytes{0xC3, 0x28});
    // 0xC3 begins a two-byte UTF-8 sequence, but 0x28 is not a continuation byte, so the
    // description is rejected.
    Case const cases[] = {
        {"key ends inside a varint", {0x80}, prefixed("invalid varint")},
        {"value ends inside a varint", {0x08, 0x80, 0x80}, prefixed("ServerMessage.message_type: invalid varint")},
        {"eleven-byte varint", cat({{0x08}, Bytes(10, 0xFF), {0x01}}), prefixed("ServerMessage.message_type: invalid varint")},
        {"tenth byte above 1", cat({{0x08}, Bytes(9, 0xFF), {0x02}}), prefixed("ServerMessage.message_type: invalid varint")},
        {"wire type 6", {0x0E}, prefixed("invalid wire type value: 6")},
        {"wire type 7 inside a response", ld(2, {0x0F}), prefixed("ServerMessage.response: invalid wire type value: 7")},
        {"key above 32 bits", varint(0x1'0000'0008ull), prefixed("invalid key value: 4294967304")},
        {"tag 0", {0x00, 0x00}, prefixed("invalid tag value: 0")},
        {"scalar sent length-delimited",
         {0x0A, 0x00},
         prefixed("ServerMessage.message_type: invalid wire type: LengthDelimited (expected Varint)")},
        {"message sent as varint",
         {0x18, 0x01},
         prefixed("ServerMessage.session_event: invalid wire type: Varint (expected LengthDelimited)")},
        {"string sent as fixed32", ld(3, ld(500, cat({key(1, 5), Bytes(4, 0)}))),
         prefixed("EventServerIdentification.server_name: SessionEvent.server_identification: ServerMessage.session_event: "
                  "invalid wire type: ThirtyTwoBit (expected LengthDelimited)")},
        {"bytes longer than the input", {0x22, 0x05, 0x01}, prefixed("ServerMessage.game_event_container: buffer underflow")},
        {"sub-message longer than the input", {0x1A, 0x04, 0x00}, prefixed("ServerMessage.session_event: buffer underflow")},
        {"unknown fixed64 cut short", {0x31, 0x00}, prefixed("buffer underflow")},
        {"field runs past its sub-message", cat({{0x1A, 0x03}, key(500, 2), {0x02, 0x0A, 0x00}}),
         prefixed("ServerMessage.session_event: delimited length exceeded")},
        {"packed run past its end", ld(5, ld(1003, ld(1, cat({key(7, 2), {0x01, 0x80, 0x01}})))),
         prefixed("ServerInfoGame.game_types: EventListGames.game_list: RoomEvent.list_games: "
                  "ServerMessage.room_event: delimited length exceeded")},
        {"end group with no group open", {0x34}, prefixed("unexpected end group tag")},
        {"end group of another field", {0x33, 0x3C}, prefixed("unexpected end group tag")},
        {"invalid UTF-8 deep in a room list", ld(3, ld(1004, ld(1, ld(7, bad_description)))),
         prefixed("ServerInfoGame.description: ServerInfoRoom.game_list: EventListRooms.room_list: "
                  "SessionEvent.list_rooms: ServerMessage.session_event: invalid string value: data is not UTF-8 encoded")},
        {"surrogate in UTF-8", ld(3, ld(500, ld(1, {0xED, 0xA0, 0x80}))),
         prefixed("EventServerIdentification.server_name: SessionEvent.server_identification: ServerMessage.session_event: "
                  "invalid string value: data is not UTF-8 encoded")},
    };
    // Each malformed input must fail and give exactly its text. For example 0x0E is field 1 with
    // wire type 6, and 0x33 0x3C opens group 6 but closes group 7.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoded = decode_server_message(c.bytes);
        ASSERT_FALSE(decoded.has_value());
        EXPECT_EQ(decoded.error().text(), c.text);
    }
}

TEST(Codec, InvalidUtf8PathListsEveryFieldInnermostFirst) {
    // Field 4 of a game (description) holds the single byte 0xFF, which is never valid UTF-8, five
    // levels down.
    auto decoded = decode_server_message(ld(3, ld(1004, ld(1, ld(7, ld(4, Bytes{0xFF}))))));
    ASSERT_FALSE(decoded.has_value());
    std::vector<DecodePathEntry> const path = {{"ServerInfoGame", "description"},
                                               {"ServerInfoRoom", "game_list"},
                                               {"EventListRooms", "room_list"},
                                               {"SessionEvent", "list_rooms"},
                                               {"ServerMessage", "session_event"}};
    // The structured path lists the same entries as the text, innermost first, with the
    // description held apart.
    EXPECT_EQ(decoded.error().path, path);
    EXPECT_EQ(decoded.error().description, "invalid string value: data is not UTF-8 encoded");
}

TEST(Codec, CommandContainerErrorsNameItsFields) {
    // C0 80 is an overlong encoding, so the login's user_name fails, and the path uses the
    // CommandContainer type names.
    auto decoded = decode_command_container(ld(100, ld(1001, ld(1, Bytes{0xC0, 0x80}))));
    ASSERT_FALSE(decoded.has_value());
    EXPECT_EQ(decoded.error().text(),
              prefixed("CommandLogin.user_name: SessionCommand.login: "
                       "CommandContainer.session_command: invalid string value: data is not UTF-8 encoded"));
}

// Builds depth start-group keys of field 6 followed by as many end-group keys, giving depth levels
// of unknown nested groups.
Bytes nested_groups(std::size_t depth) { return cat({repeat(key(6, 3), depth), repeat(key(6, 4), depth)}); }

// The top level allows exactly 100 nested groups, and the 101st fails with no path because groups
// add no path entries.
TEST(Codec, NestingBudgetAllowsAHundredLevels) {
    EXPECT_TRUE(decode_server_message(nested_groups(100)).has_value());
    auto deep = decode_server_message(nested_groups(101));
    ASSERT_FALSE(deep.has_value());
    EXPECT_EQ(deep.error().text(), prefixed("recursion limit reached"));

    // One level is spent on the sub-message, so 99 groups fit inside it and 100 do not.
    EXPECT_TRUE(decode_server_message(ld(3, nested_groups(99))).has_value());
    auto inner = decode_server_message(ld(3, nested_groups(100)));
    ASSERT_FALSE(inner.has_value());
    EXPECT_EQ(inner.error().text(), prefixed("ServerMessage.session_event: recursion limit reached"));
}

TEST(Codec, UnknownFieldAtExhaustedBudgetFails) {
    // 99 groups inside a sub-message leave a budget of 0 for their content: even a varint fails.
    Bytes const body = cat({repeat(key(6, 3), 99), key(9, 0), varint(1), repeat(key(6, 4), 99)});
    // The error names only session_event, since the unknown groups and field 9 contribute no path
    // entries.
    auto decoded = decode_server_message(ld(3, body));
    ASSERT_FALSE(decoded.has_value());
    EXPECT_EQ(decoded.error().text(), prefixed("ServerMessage.session_event: recursion limit reached"));
}

}  // namespace
}  // namespace quillmere::cockatrice

namespace quillmere::cockatrice {
namespace {

TEST(CompactFields, TextsOfEveryLengthAroundTheInlineLimitSurviveCopyAndMove) {
    // Lengths 0 to 12 cover texts on both sides of the holder's inline limit, so both storage
    // forms go through copy, move, assignment and reset.
    for (std::size_t n = 0; n <= 12; ++n) {
        SCOPED_TRACE(n);
        std::string const text(n, static_cast<char>('a' + n));
        OptionalString s = text;
        OptionalString copy = s;
        OptionalString moved = std::move(copy);
        EXPECT_TRUE(moved.has_value());
        EXPECT_EQ(*moved, text);
        EXPECT_EQ(s, moved);
        copy = moved;  // assign into a moved-from holder
        EXPECT_EQ(*copy, text);
        moved = std::nullopt;
        EXPECT_FALSE(moved.has_value());
        EXPECT_NE(moved, s);
    }
    // An absent holder and one holding the empty string compare unequal, and value_or returns the
    // fallback only for the absent one.
    OptionalString absent, empty = "";
    EXPECT_NE(absent, empty);
    EXPECT_EQ(empty.value_or("x"), "");
    EXPECT_EQ(absent.value_or("x"), "x");
}

}  // namespace
}  // namespace quillmere::cockatrice
