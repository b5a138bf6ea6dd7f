/*
 * Builds fully populated protocol records for round-trip tests: users nest in games, games and
 * users in rooms, and all three in the two top-level messages. Each builder fills every optional
 * branch at once and mixes edge values: integer extremes, zero, empty strings, multi-byte text,
 * and default-constructed list entries beside full ones. An encoder and decoder that drop a field,
 * confuse set-but-empty with unset, or narrow an integer fail the comparison. Each call builds new
 * values, and the builders share no state, so they can be called in any order.
 */
#pragma once

// Records that set every field the protocol knows, with edge values, for round-trip tests.

#include "cockatrice/protocol/messages.hpp"

#include <cstdint>
#include <limits>

namespace quillmere::cockatrice::test {

// The id is used both in the name and in the id field, so every user can be told apart:
// full_user(5) has the name "user-5" and the id 5. user_level, server_id and session_id sit at the
// limits of their unsigned, signed and 64-bit types.
inline ServerInfoUser full_user(std::int32_t id) {
    ServerInfoUser u;
    u.name = "user-" + std::to_string(id);
    u.user_level = 0xFFFF'FFFFu;
    u.address = "";
    u.real_name = "Zoë Ünal";
    u.country = "nl";
    u.avatar_bmp = std::vector<std::uint8_t>{0x00, 0xFF, 0x80};
    u.id = id;
    u.server_id = std::numeric_limits<std::int32_t>::min();
    u.session_id = std::numeric_limits<std::uint64_t>::max();
    u.accountage_secs = 0;
    u.email = "u@example.org";
    u.client_id = "cid";
    u.privilege_level = "NONE";
    return u;
}

// The creator is full_user(id + 1), so full_game(40) carries the creator "user-41". game_types
// holds a negative value, zero and both limits of int32 in one repeated field, and the flags
// alternate between true and false.
inline ServerInfoGame full_game(std::int32_t id) {
    ServerInfoGame g;
    g.server_id = -1;
    g.room_id = 7;
    g.game_id = id;
    g.description = "casual ♦";
    g.with_password = false;
    g.max_players = 4;
    g.game_types = {-1, 0, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
    g.creator_info = full_user(id + 1);
    g.only_buddies = true;
    g.only_registered = false;
    g.spectators_allowed = true;
    g.spectators_need_password = false;
    g.spectators_can_chat = true;
    g.spectators_omniscient = false;
    g.share_decklists_on_load = true;
    g.player_count = 2;
    g.spectators_count = 0;
    g.started = true;
    g.start_time = 1'700'000'000u;
    g.closed = false;
    return g;
}

inline ServerInfoRoom full_room(std::int32_t id) {
    ServerInfoRoom r;
    r.room_id = id;
    r.name = "Room " + std::to_string(id);
    r.description = "";
    r.game_count = 2;
    r.player_count = 300;
    r.auto_join = true;
    // Each list pairs a full entry with a default-constructed one, so an entry with nothing set
    // must still survive the round trip. The counts are not tied to the list sizes.
    r.game_list = {full_game(10), ServerInfoGame{}};
    r.user_list = {full_user(1), ServerInfoUser{}};
    // emplace_back returns the new element, and back() then sets the description on that same
    // element. The second game type stays empty.
    r.game_type_list.emplace_back().game_type_id = 3;
    r.game_type_list.back().description = "Commander";
    r.game_type_list.emplace_back();
    r.permission_level = "none";
    r.privilege_level = "vip";
    return r;
}

// Sets the response, the session event, the game event bytes and the room event together, with
// cmd_id at the uint64 maximum and a negative response code, so a single record covers every
// branch.
inline ServerMessage full_server_message() {
    ServerMessage m;
    m.message_type = 0;
    auto& resp = m.response.emplace();
    resp.cmd_id = std::numeric_limits<std::uint64_t>::max();
    resp.response_code = -1;
    resp.join_room.emplace().room_info = full_room(1);
    auto& login = resp.login.emplace();
    login.user_info = full_user(5);
    login.buddy_list = {full_user(6), ServerInfoUser{}};
    login.ignore_list = {full_user(7)};
    login.denied_reason_str = "nope";
    login.denied_end_time = 0;
    login.missing_features = {"feature", ""};
    auto& reg = resp.register_.emplace();
    reg.denied_reason_str = "";
    reg.denied_end_time = 1234567890123ull;
    resp.password_salt.emplace().password_salt = "mintmintmintmint";

    auto& ev = m.session_event.emplace();
    auto& ident = ev.server_identification.emplace();
    ident.server_name = "Quillmere test";
    ident.server_version = "2.9";
    ident.protocol_version = 14;
    ident.server_options = -2;
    // The same two bytes go into several opaque fields. server_message gets a present but empty
    // vector and user_joined a different byte, so empty-versus-absent errors and swapped fields
    // both show.
    std::vector<std::uint8_t> const raw = {0x08, 0x01};
    ev.server_complete_list = raw;
    ev.server_message = std::vector<std::uint8_t>{};
    ev.server_shutdown = raw;
    ev.connection_closed = raw;
    ev.user_message = raw;
    // A default room sits between two full ones, so decoding must keep the empty element in its
    // position.
    ev.list_rooms.emplace().room_list = {full_room(2), ServerInfoRoom{}, full_room(3)};
    ev.user_joined = std::vector<std::uint8_t>{0xFF};
    ev.user_left = raw;
    auto& joined = ev.game_joined.emplace();
    joined.game_info = full_game(40);
    joined.game_types.emplace_back().game_type_id = -9;
    joined.host_id = -5;
    joined.player_id = std::numeric_limits<std::int32_t>::min();
    joined.spectator = true;
    joined.resuming = false;
    joined.judge = true;

    m.game_event_container = std::vector<std::uint8_t>{1, 2, 3};
    auto& room = m.room_event.emplace();
    room.room_id = std::numeric_limits<std::int32_t>::max();
    room.leave_room.emplace().name = "gone";
    room.join_room.emplace().user_info = full_user(8);
    auto& say = room.room_say.emplace();
    say.name = "ann";
    // The wave is outside the Basic Multilingual Plane and takes four bytes in UTF-8.
    say.message = "hello 👋";
    say.message_type = 1;
    say.time_of = 99;
    room.list_games.emplace().game_list = {full_game(50), full_game(51)};
    return m;
}

// cmd_id sets only the top bit of the 64-bit value, and room_id is the uint32 maximum. The first
// session command fills every command branch. The second is a bare ping and the third is empty.
inline CommandContainer full_command_container() {
    CommandContainer c;
    c.cmd_id = 1ull << 63;
    c.game_id = 0;
    c.room_id = 0xFFFF'FFFFu;
    auto& all = c.session_command.emplace_back();
    all.ping.emplace();
    auto& login = all.login.emplace();
    login.user_name = "FixtureUser";
    login.password = "";
    login.client_id = "id";
    login.client_version = "0.2.23";
    login.client_features = {"client_id", "", "websocket"};
    login.hashed_password = "salthash";
    all.list_rooms.emplace();
    all.join_room.emplace().room_id = 0;
    auto& reg = all.register_.emplace();
    reg.user_name = "u";
    reg.password = "p";
    reg.email = "e@x";
    reg.country = "de";
    reg.real_name = "R";
    reg.client_id = "c";
    reg.hashed_password = "h";
    auto& act = all.activate.emplace();
    act.user_name = "u";
    act.token = "t";
    act.client_id = "c";
    all.request_password_salt.emplace().user_name = "FixtureUser";
    c.session_command.emplace_back().ping.emplace();
    c.session_command.emplace_back();
    auto& room = c.room_command.emplace_back();
    room.leave_room.emplace();
    room.room_say.emplace().message = "gg";
    auto& join = room.join_game.emplace();
    join.game_id = -3;
    join.password = "";
    join.spectator = false;
    join.override_restrictions = true;
    join.join_as_judge = false;
    return c;
}

}  // namespace quillmere::cockatrice::test
