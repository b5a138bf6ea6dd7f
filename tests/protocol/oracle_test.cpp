// Our codec against libprotobuf, with .proto files written for the tests from the same tables.

#include "cockatrice/protocol/codec.hpp"
#include "sample_messages.hpp"
#include "wire_helpers.hpp"

#include "command_container.pb.h"
#include "server_message.pb.h"

#include <gtest/gtest.h>

namespace quillmere::cockatrice {
namespace {

using namespace test;

// Parses the bytes with the libprotobuf class Pb and serializes them again. Failures are recorded
// but are not fatal, so the caller's comparison still runs and shows the mismatch.
template <class Pb>
Bytes reserialized(const Bytes& bytes) {
    Pb pb;
    EXPECT_TRUE(pb.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())));
    std::string out;
    EXPECT_TRUE(pb.SerializeToString(&out));
    return Bytes(out.begin(), out.end());
}

TEST(Oracle, LibprotobufRewritesOurServerMessagesByteForByte) {
    ServerMessage only_identification;
    only_identification.session_event.emplace().server_identification.emplace().protocol_version = 14;
    // The default-constructed message also covers a record with nothing set.
    for (auto const& message : {full_server_message(), only_identification, ServerMessage{}}) {
        auto const ours = encode_server_message(message);
        // Equality holds only when our encoder writes every field in the same order and wire form
        // as libprotobuf, which serializes known fields by field number.
        EXPECT_EQ(reserialized<qm_oracle::ServerMessage>(ours), ours);
    }
}

TEST(Oracle, LibprotobufRewritesOurCommandContainersByteForByte) {
    CommandContainer ping;
    ping.cmd_id = 1;
    ping.session_command.emplace_back().ping.emplace();
    for (auto const& container : {full_command_container(), ping, CommandContainer{}}) {
        auto const ours = encode_command_container(container);
        EXPECT_EQ(reserialized<qm_oracle::CommandContainer>(ours), ours);
    }
}

TEST(Oracle, LibprotobufEncodingsDecodeToEqualRecords) {
    // libprotobuf writes the bytes; our decoder must give back the record they came from.
    auto const full = full_server_message();
    // These bytes come from libprotobuf's serializer, so the decoder is tested on an encoding our
    // own encoder did not produce.
    auto const pb_bytes = reserialized<qm_oracle::ServerMessage>(encode_server_message(full));
    auto decoded = decode_server_message(pb_bytes);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().text();
    EXPECT_EQ(*decoded, full);

    auto const container = full_command_container();
    auto const pb_container = reserialized<qm_oracle::CommandContainer>(encode_command_container(container));
    auto decoded_container = decode_command_container(pb_container);
    ASSERT_TRUE(decoded_container.has_value()) << decoded_container.error().text();
    EXPECT_EQ(*decoded_container, container);
}

TEST(Oracle, MessagesBuiltWithLibprotobufDecodeFieldByField) {
    qm_oracle::ServerMessage pb;
    auto* rooms = pb.mutable_session_event()->mutable_list_rooms();
    for (int i = 0; i < 3; ++i) {
        auto* room = rooms->add_room_list();
        // Room ids 0, -1 and -2 cover zero and negative values.
        room->set_room_id(-i);
        room->set_name("room " + std::to_string(i));
        room->set_auto_join(i == 1);
        auto* game = room->add_game_list();
        game->set_game_id(1000 + i);
        // For i equal to 0 both game types are 0, so a zero in a repeated field must be kept and
        // not dropped.
        game->add_game_types(i);
        game->add_game_types(-i);
        game->mutable_creator_info()->set_name("host");
        room->add_user_list()->set_user_level(static_cast<std::uint32_t>(i));
    }
    pb.mutable_response()->set_cmd_id(77);
    pb.mutable_response()->mutable_login()->add_missing_features("f");
    std::string bytes;
    ASSERT_TRUE(pb.SerializeToString(&bytes));

    auto decoded = decode_server_message(Bytes(bytes.begin(), bytes.end()));
    ASSERT_TRUE(decoded.has_value()) << decoded.error().text();
    auto const& list = decoded->session_event->list_rooms->room_list;
    ASSERT_EQ(list.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto const& room = list[static_cast<std::size_t>(i)];
        EXPECT_EQ(room.room_id, -i);
        EXPECT_EQ(room.name, "room " + std::to_string(i));
        EXPECT_EQ(room.auto_join, i == 1);
        // description is never set, so it must decode as absent rather than as an empty string.
        EXPECT_FALSE(room.description.has_value());
        ASSERT_EQ(room.game_list.size(), 1u);
        EXPECT_EQ(room.game_list[0].game_id, 1000 + i);
        EXPECT_EQ(room.game_list[0].game_types, (std::vector<std::int32_t>{i, -i}));
        EXPECT_EQ(room.game_list[0].creator_info->name, "host");
        EXPECT_EQ(room.user_list.at(0).user_level, static_cast<std::uint32_t>(i));
    }
    EXPECT_EQ(decoded->response->cmd_id, 77u);
    EXPECT_EQ(decoded->response->login->missing_features, std::vector<std::string>{"f"});
    // Re-encoding the decoded record must reproduce libprotobuf's bytes exactly, which includes
    // the nested rooms, games and users and the negative ids.
    EXPECT_EQ(encode_server_message(*decoded), Bytes(bytes.begin(), bytes.end()));
}

TEST(Oracle, PackedGameTypesAgreeWithLibprotobuf) {
    // A packed run parses in libprotobuf to the same numbers as its unpacked form, and in ours too.
    qm_oracle::ServerInfoGame game;
    for (int v : {5, -5, 0}) game.add_game_types(v);
    std::string unpacked;
    ASSERT_TRUE(game.SerializeToString(&unpacked));
    // The values 10, 9 and 0 are the zigzag forms of 5, -5 and 0, packed into one length-delimited
    // field 7. libprotobuf's reserialization must equal the unpacked encoding of 5, -5, 0.
    Bytes packed = ld(7, cat({varint(10), varint(9), varint(0)}));
    qm_oracle::ServerInfoGame from_packed;
    ASSERT_TRUE(from_packed.ParseFromArray(packed.data(), static_cast<int>(packed.size())));
    EXPECT_EQ(from_packed.SerializeAsString(), unpacked);
    // Wrapped as fields 5, 1003 and 1, the run sits where the decoder reads
    // room_event.list_games.game_list[0].
    auto ours = decode_server_message(ld(5, ld(1003, ld(1, packed))));
    ASSERT_TRUE(ours.has_value());
    EXPECT_EQ(ours->room_event->list_games->game_list[0].game_types, (std::vector<std::int32_t>{5, -5, 0}));
}

}  // namespace
}  // namespace quillmere::cockatrice
