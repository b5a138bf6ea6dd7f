// The fuzzers' seed corpus (tests/fuzz/corpus/<target>/): valid messages of every kind the codec
// knows, made by the encoder, so each fuzz run starts from inputs that reach every decoder path.
// This test rebuilds the seeds and checks the committed files are exactly them; after a change to
// the messages, write them again with QM_WRITE_FUZZ_SEEDS=1 set when running this test.

#include "cockatrice/protocol/codec.hpp"
#include "cockatrice/protocol/frame.hpp"
#include "sample_messages.hpp"
#include "wire_helpers.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace quillmere::cockatrice {
namespace {

using namespace test;
namespace fs = std::filesystem;
using Seeds = std::map<std::string, Bytes>;  // file name -> content

// Starts from a default ServerMessage, lets the caller set the few fields a seed needs, and
// encodes it. Each seed thus carries one kind of content.
template <class Fill>
Bytes server_message(Fill fill) {
    ServerMessage m;
    fill(m);
    return encode_server_message(m);
}

template <class Fill>
Bytes command(Fill fill) {
    CommandContainer c;
    fill(c);
    return encode_command_container(c);
}

// Each seed copies one part of the full sample into an otherwise empty message, so the fuzzer
// starts near every decoder branch with small inputs. The full sample must set response,
// session_event and room_event, because they are dereferenced without a check.
Seeds server_message_seeds() {
    auto const full = full_server_message();
    auto const& response = *full.response;
    auto const& event = *full.session_event;
    auto const& room = *full.room_event;
    Seeds seeds;
    seeds["full.bin"] = encode_server_message(full);
    seeds["response-code.bin"] = server_message([](auto& m) {
        m.message_type = 0;
        m.response.emplace().cmd_id = 7;
        m.response->response_code = 1;
    });
    seeds["response-join-room.bin"] = server_message([&](auto& m) { m.response.emplace().join_room = response.join_room; });
    seeds["response-login.bin"] = server_message([&](auto& m) { m.response.emplace().login = response.login; });
    seeds["response-register.bin"] = server_message([&](auto& m) { m.response.emplace().register_ = response.register_; });
    seeds["response-password-salt.bin"] =
        server_message([&](auto& m) { m.response.emplace().password_salt = response.password_salt; });
    seeds["identification.bin"] = server_message([&](auto& m) {
        m.message_type = 1;
        m.session_event.emplace().server_identification = event.server_identification;
    });
    // Several session events share this one seed, so a single input covers them all at once.
    seeds["session-raw-events.bin"] = server_message([&](auto& m) {
        auto& e = m.session_event.emplace();
        e.server_complete_list = event.server_complete_list;
        e.server_message = event.server_message;
        e.server_shutdown = event.server_shutdown;
        e.connection_closed = event.connection_closed;
        e.user_message = event.user_message;
        e.user_joined = event.user_joined;
        e.user_left = event.user_left;
    });
    seeds["list-rooms.bin"] = server_message([&](auto& m) { m.session_event.emplace().list_rooms = event.list_rooms; });
    seeds["game-joined.bin"] = server_message([&](auto& m) { m.session_event.emplace().game_joined = event.game_joined; });
    seeds["game-event-container.bin"] = server_message([&](auto& m) { m.game_event_container = full.game_event_container; });
    seeds["room-leave.bin"] = server_message([&](auto& m) { m.room_event.emplace().leave_room = room.leave_room; });
    seeds["room-join.bin"] = server_message([&](auto& m) { m.room_event.emplace().join_room = room.join_room; });
    seeds["room-say.bin"] = server_message([&](auto& m) {
        m.room_event.emplace().room_id = 3;
        m.room_event->room_say = room.room_say;
    });
    seeds["room-list-games.bin"] = server_message([&](auto& m) { m.room_event.emplace().list_games = room.list_games; });
    // Shapes the encoder never writes but a peer may: unknown fields and groups, packed game types.
    seeds["unknown-fields-and-groups.bin"] =
        cat({key(9, 0), varint(300), key(10, 3), key(1, 1), Bytes(8, 0xAB), key(2, 5), Bytes(4, 0xCD), key(10, 4),
             ld(3, cat({ld(4000, text("?")), ld(500, ld(7, text("x")))}))});
    // This uses the same nesting as the oracle test's packed input, which the decoder reads as
    // room_event.list_games.game_list. Field 7 holds the game types as one packed run of varints
    // rather than one tag per value.
    seeds["packed-game-types.bin"] = ld(5, ld(1003, ld(1, ld(7, {0x02, 0x03, 0x80, 0x01}))));
    // Larger inputs: a list split over many events, and a room list with many games.
    seeds["rooms-in-runs.bin"] = repeat(ld(3, ld(1004, repeat(ld(1, ld(2, text("room"))), 8))), 300);
    seeds["room-list.bin"] = server_message([](auto& m) {
        auto& rooms = m.session_event.emplace().list_rooms.emplace().room_list;
        for (int r = 0; r < 4; ++r) {
            auto& listed = rooms.emplace_back(full_room(r));
            // Game ids are r*100+g with g below 60: room 1 holds games 100 to 159, and no id
            // repeats across the 240 games.
            for (int g = 0; g < 60; ++g) listed.game_list.push_back(full_game(r * 100 + g));
        }
    });
    return seeds;
}

// Builds one seed per command kind from the full sample container. session_command and
// room_command must each hold at least one entry, or at() throws and the test fails before any
// file is checked.
Seeds command_container_seeds() {
    auto const full = full_command_container();
    auto const& all = full.session_command.at(0);
    auto const& room = full.room_command.at(0);
    Seeds seeds;
    seeds["full.bin"] = encode_command_container(full);
    // Zero bytes encode an empty container, which the decode check at the end also requires the
    // decoder to accept.
    seeds["empty.bin"] = {};
    seeds["ping.bin"] = command([](auto& c) { c.session_command.emplace_back().ping.emplace(); });
    seeds["login.bin"] = command([&](auto& c) {
        c.cmd_id = 2;
        c.session_command.emplace_back().login = all.login;
    });
    seeds["list-rooms.bin"] = command([](auto& c) { c.session_command.emplace_back().list_rooms.emplace(); });
    seeds["join-room.bin"] = command([&](auto& c) { c.session_command.emplace_back().join_room = all.join_room; });
    seeds["register.bin"] = command([&](auto& c) { c.session_command.emplace_back().register_ = all.register_; });
    seeds["activate.bin"] = command([&](auto& c) { c.session_command.emplace_back().activate = all.activate; });
    seeds["request-password-salt.bin"] =
        command([&](auto& c) { c.session_command.emplace_back().request_password_salt = all.request_password_salt; });
    // Room commands carry room_id 1 in their container, while the session command seeds leave it
    // unset.
    seeds["leave-room.bin"] = command([](auto& c) {
        c.room_id = 1;
        c.room_command.emplace_back().leave_room.emplace();
    });
    seeds["room-say.bin"] = command([&](auto& c) {
        c.room_id = 1;
        c.room_command.emplace_back().room_say = room.room_say;
    });
    seeds["join-game.bin"] = command([&](auto& c) {
        c.room_id = 1;
        c.room_command.emplace_back().join_game = room.join_game;
    });
    // One outer field holds 300 copies of a message, each repeating the same string eight times.
    // That gives 2400 strings, an input far longer than the other command seeds.
    seeds["login-in-runs.bin"] = ld(100, repeat(ld(1001, repeat(ld(5, text("feature")), 8)), 300));
    return seeds;
}

// The frame fuzzer's input: one byte for the read size, then the stream.
Seeds frame_decoder_seeds() {
    // Frames go through the real encoder, so each seed's framing matches what encode_frame writes.
    auto const frame = [](const ServerMessage& m) { return *encode_frame(encode_server_message(m)); };
    ServerMessage identification;
    identification.session_event.emplace().server_identification.emplace().protocol_version = 14;
    ServerMessage say;
    say.room_event.emplace().room_say.emplace().message = "hello";
    std::string greeting = "<?xml version=\"1.0\"?>";  // any 60 bytes that start with "<?xm"
    greeting.resize(60, ' ');
    Seeds seeds;
    // The leading byte is the read size: 6 here, 31 in greeting.bin and 0 in byte-by-byte.bin. The
    // four zero bytes form an empty frame between two messages.
    seeds["frames.bin"] = cat({{0x06}, frame(identification), {0, 0, 0, 0}, frame(say), frame(say)});
    seeds["greeting.bin"] = cat({{0x1F}, text(greeting), frame(identification), frame(say)});
    seeds["byte-by-byte.bin"] = cat({{0x00}, frame(identification), {0, 0, 0, 0}, frame(say)});
    return seeds;
}

// A file that cannot be opened reads as no bytes, which equals an empty seed. The directory
// listing below is what catches such a file being missing.
Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(FuzzSeeds, CommittedCorpusIsTheEncodersOutput) {
    std::map<std::string, Seeds> const targets = {
        {"fuzz_decode_server_message", server_message_seeds()},
        {"fuzz_decode_command_container", command_container_seeds()},
        {"fuzz_frame_decoder", frame_decoder_seeds()},
    };
    // QM_FUZZ_CORPUS_DIR comes from the build as a path, and each target's seeds live in a
    // subdirectory named after the target.
    fs::path const corpus = QM_FUZZ_CORPUS_DIR;
    // Only whether the variable is set matters; any value, even an empty one, turns on writing.
    bool const write = std::getenv("QM_WRITE_FUZZ_SEEDS") != nullptr;
    for (auto const& [target, seeds] : targets) {
        SCOPED_TRACE(target);
        fs::path const dir = corpus / target;
        if (write) {
            // The directory is emptied first so files from dropped seeds do not linger. The checks
            // below then also run against the freshly written files.
            fs::remove_all(dir);
            fs::create_directories(dir);
            for (auto const& [name, bytes] : seeds) {
                std::ofstream out(dir / name, std::ios::binary);
                out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            }
        }
        // A missing directory gives an empty listing rather than an error, so the set comparison
        // reports the mismatch.
        std::set<std::string> on_disk;
        if (fs::is_directory(dir))
            for (auto const& entry : fs::directory_iterator(dir)) on_disk.insert(entry.path().filename().string());
        std::set<std::string> expected;
        for (auto const& [name, bytes] : seeds) {
            expected.insert(name);
            EXPECT_EQ(read_file(dir / name), bytes) << name << " differs; run with QM_WRITE_FUZZ_SEEDS=1 to write it";
        }
        // Catches both files on disk that no seed names and seed files that are absent. That
        // includes the empty seed, which read_file cannot tell apart from a missing file.
        EXPECT_EQ(on_disk, expected) << "the corpus holds other files than the seeds";
    }
    // Every message seed decodes: the fuzzers start from inputs the decoders accept.
    for (auto const& [name, bytes] : server_message_seeds()) EXPECT_TRUE(decode_server_message(bytes).has_value()) << name;
    for (auto const& [name, bytes] : command_container_seeds()) EXPECT_TRUE(decode_command_container(bytes).has_value()) << name;
}

}  // namespace
}  // namespace quillmere::cockatrice
