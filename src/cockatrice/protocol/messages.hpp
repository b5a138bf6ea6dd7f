#pragma once

// The protocol messages the client knows, as plain records. Rules for every record:
// - A singular field is absent or a value: PackedOptional for integers, enumerations and bools,
//   OptionalString for texts, OptionalBytes for byte strings and for sub-messages the client
//   never looks into (held raw, not parsed), OptionalBox for sub-messages. All read like
//   std::optional. A new record has every field absent; a decoded record has exactly the fields
//   that were on the wire.
// - A repeated field is a std::vector (empty when none came).
// - Enumerations are plain int32 values, kept as they came.
// - The protocol's extensions of its container messages are ordinary optional fields here, named
//   for the extension and numbered as it is. A container may hold several; the client sets one.
// - `register` is a C++ keyword, so those fields are spelled `register_`.
// Field order within each record is the wire order (ascending field numbers).

#include "cockatrice/protocol/compact_fields.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace quillmere::cockatrice {

/// A message with no fields of its own (ping, list_rooms, leave_room): written as its key and a
/// zero length; whatever arrives inside it is skipped as unknown.
struct Empty {
    friend bool operator==(const Empty&, const Empty&) = default;
};

// ---- Messages from the server ------------------------------------------------------------------

struct ServerInfoUser {
    OptionalString name;  // 1
    PackedOptional<std::uint32_t> user_level;  // 2
    OptionalString address;  // 3
    OptionalString real_name;  // 4
    OptionalString country;  // 6 (5 is not modelled: skipped as unknown)
    OptionalBytes avatar_bmp;  // 7
    PackedOptional<std::int32_t> id;  // 8, sint32
    PackedOptional<std::int32_t> server_id;  // 9, sint32
    PackedOptional<std::uint64_t> session_id;  // 10
    PackedOptional<std::uint64_t> accountage_secs;  // 11
    OptionalString email;  // 12
    OptionalString client_id;  // 13
    OptionalString privilege_level;  // 14
    friend bool operator==(const ServerInfoUser&, const ServerInfoUser&) = default;
};

struct ServerInfoGameType {
    PackedOptional<std::int32_t> game_type_id;  // 1, sint32
    OptionalString description;  // 2
    friend bool operator==(const ServerInfoGameType&, const ServerInfoGameType&) = default;
};

struct ServerInfoGame {
    PackedOptional<std::int32_t> server_id;  // 1, sint32
    PackedOptional<std::int32_t> room_id;  // 2, sint32
    PackedOptional<std::int32_t> game_id;  // 3, sint32
    OptionalString description;  // 4
    PackedOptional<bool> with_password;  // 5
    PackedOptional<std::uint32_t> max_players;  // 6
    std::vector<std::int32_t> game_types;  // 7, sint32, written unpacked, read either way
    OptionalBox<ServerInfoUser> creator_info;  // 8
    PackedOptional<bool> only_buddies;  // 9
    PackedOptional<bool> only_registered;  // 10
    PackedOptional<bool> spectators_allowed;  // 11
    PackedOptional<bool> spectators_need_password;  // 12
    PackedOptional<bool> spectators_can_chat;  // 13
    PackedOptional<bool> spectators_omniscient;  // 14
    PackedOptional<bool> share_decklists_on_load;  // 15
    PackedOptional<std::uint32_t> player_count;  // 30
    PackedOptional<std::uint32_t> spectators_count;  // 31
    PackedOptional<bool> started;  // 50
    PackedOptional<std::uint32_t> start_time;  // 51
    PackedOptional<bool> closed;  // 52
    friend bool operator==(const ServerInfoGame&, const ServerInfoGame&) = default;
};

struct ServerInfoRoom {
    PackedOptional<std::int32_t> room_id;  // 1, sint32
    OptionalString name;  // 2
    OptionalString description;  // 3
    PackedOptional<std::uint32_t> game_count;  // 4
    PackedOptional<std::uint32_t> player_count;  // 5
    PackedOptional<bool> auto_join;  // 6
    std::vector<ServerInfoGame> game_list;  // 7
    std::vector<ServerInfoUser> user_list;  // 8
    std::vector<ServerInfoGameType> game_type_list;  // 9
    OptionalString permission_level;  // 10
    OptionalString privilege_level;  // 11
    friend bool operator==(const ServerInfoRoom&, const ServerInfoRoom&) = default;
};

struct ResponseJoinRoom {
    OptionalBox<ServerInfoRoom> room_info;  // 1
    friend bool operator==(const ResponseJoinRoom&, const ResponseJoinRoom&) = default;
};

struct ResponseLogin {
    OptionalBox<ServerInfoUser> user_info;  // 1
    std::vector<ServerInfoUser> buddy_list;  // 2
    std::vector<ServerInfoUser> ignore_list;  // 3
    OptionalString denied_reason_str;  // 4
    PackedOptional<std::uint64_t> denied_end_time;  // 5
    std::vector<std::string> missing_features;  // 6
    friend bool operator==(const ResponseLogin&, const ResponseLogin&) = default;
};

struct ResponseRegister {
    OptionalString denied_reason_str;  // 1
    PackedOptional<std::uint64_t> denied_end_time;  // 2
    friend bool operator==(const ResponseRegister&, const ResponseRegister&) = default;
};

struct ResponsePasswordSalt {
    OptionalString password_salt;  // 1
    friend bool operator==(const ResponsePasswordSalt&, const ResponsePasswordSalt&) = default;
};

struct Response {
    PackedOptional<std::uint64_t> cmd_id;  // 1
    PackedOptional<std::int32_t> response_code;  // 2, enumeration
    OptionalBox<ResponseJoinRoom> join_room;  // 1000
    OptionalBox<ResponseLogin> login;  // 1005
    OptionalBox<ResponseRegister> register_;  // 1009
    OptionalBox<ResponsePasswordSalt> password_salt;  // 1017
    friend bool operator==(const Response&, const Response&) = default;
};

struct EventServerIdentification {
    OptionalString server_name;  // 1
    OptionalString server_version;  // 2
    PackedOptional<std::uint32_t> protocol_version;  // 3
    PackedOptional<std::int32_t> server_options;  // 4, bit 0: hashed passwords accepted
    friend bool operator==(const EventServerIdentification&, const EventServerIdentification&) = default;
};

struct EventListRooms {
    std::vector<ServerInfoRoom> room_list;  // 1
    friend bool operator==(const EventListRooms&, const EventListRooms&) = default;
};

struct EventGameJoined {
    OptionalBox<ServerInfoGame> game_info;  // 1
    std::vector<ServerInfoGameType> game_types;  // 2
    PackedOptional<std::int32_t> host_id;  // 3, sint32
    PackedOptional<std::int32_t> player_id;  // 4, sint32
    PackedOptional<bool> spectator;  // 5
    PackedOptional<bool> resuming;  // 6
    PackedOptional<bool> judge;  // 7
    friend bool operator==(const EventGameJoined&, const EventGameJoined&) = default;
};

struct SessionEvent {
    OptionalBox<EventServerIdentification> server_identification;  // 500
    OptionalBytes server_complete_list;  // 600, raw
    OptionalBytes server_message;  // 1000, raw
    OptionalBytes server_shutdown;  // 1001, raw
    OptionalBytes connection_closed;  // 1002, raw
    OptionalBytes user_message;  // 1003, raw
    OptionalBox<EventListRooms> list_rooms;  // 1004
    OptionalBytes user_joined;  // 1007, raw
    OptionalBytes user_left;  // 1008, raw
    OptionalBox<EventGameJoined> game_joined;  // 1009
    friend bool operator==(const SessionEvent&, const SessionEvent&) = default;
};

struct EventLeaveRoom {
    OptionalString name;  // 1
    friend bool operator==(const EventLeaveRoom&, const EventLeaveRoom&) = default;
};

struct EventJoinRoom {
    OptionalBox<ServerInfoUser> user_info;  // 1
    friend bool operator==(const EventJoinRoom&, const EventJoinRoom&) = default;
};

struct EventRoomSay {
    OptionalString name;  // 1
    OptionalString message;  // 2
    PackedOptional<std::int32_t> message_type;  // 3, enumeration
    PackedOptional<std::uint64_t> time_of;  // 4
    friend bool operator==(const EventRoomSay&, const EventRoomSay&) = default;
};

struct EventListGames {
    std::vector<ServerInfoGame> game_list;  // 1
    friend bool operator==(const EventListGames&, const EventListGames&) = default;
};

struct RoomEvent {
    PackedOptional<std::int32_t> room_id;  // 1, sint32
    OptionalBox<EventLeaveRoom> leave_room;  // 1000
    OptionalBox<EventJoinRoom> join_room;  // 1001
    OptionalBox<EventRoomSay> room_say;  // 1002
    OptionalBox<EventListGames> list_games;  // 1003
    friend bool operator==(const RoomEvent&, const RoomEvent&) = default;
};

/// Every unit the server sends.
struct ServerMessage {
    PackedOptional<std::int32_t> message_type;  // 1, enumeration: 0 with a response, 1 with a session event
    OptionalBox<Response> response;  // 2
    OptionalBox<SessionEvent> session_event;  // 3
    OptionalBytes game_event_container;  // 4, raw
    OptionalBox<RoomEvent> room_event;  // 5
    friend bool operator==(const ServerMessage&, const ServerMessage&) = default;
};

// ---- Messages to the server --------------------------------------------------------------------

struct CommandLogin {
    OptionalString user_name;  // 1
    OptionalString password;  // 2
    OptionalString client_id;  // 3
    OptionalString client_version;  // 4
    std::vector<std::string> client_features;  // 5
    OptionalString hashed_password;  // 6
    friend bool operator==(const CommandLogin&, const CommandLogin&) = default;
};

struct CommandJoinRoom {
    PackedOptional<std::uint32_t> room_id;  // 1
    friend bool operator==(const CommandJoinRoom&, const CommandJoinRoom&) = default;
};

struct CommandRegister {
    OptionalString user_name;  // 1
    OptionalString password;  // 2
    OptionalString email;  // 3 (4 is not modelled)
    OptionalString country;  // 5
    OptionalString real_name;  // 6
    OptionalString client_id;  // 7
    OptionalString hashed_password;  // 8
    friend bool operator==(const CommandRegister&, const CommandRegister&) = default;
};

struct CommandActivate {
    OptionalString user_name;  // 1
    OptionalString token;  // 2
    OptionalString client_id;  // 3
    friend bool operator==(const CommandActivate&, const CommandActivate&) = default;
};

struct CommandRequestPasswordSalt {
    OptionalString user_name;  // 1
    friend bool operator==(const CommandRequestPasswordSalt&, const CommandRequestPasswordSalt&) = default;
};

struct SessionCommand {
    OptionalBox<Empty> ping;  // 1000
    OptionalBox<CommandLogin> login;  // 1001
    OptionalBox<Empty> list_rooms;  // 1014
    OptionalBox<CommandJoinRoom> join_room;  // 1015
    OptionalBox<CommandRegister> register_;  // 1016
    OptionalBox<CommandActivate> activate;  // 1017
    OptionalBox<CommandRequestPasswordSalt> request_password_salt;  // 1024
    friend bool operator==(const SessionCommand&, const SessionCommand&) = default;
};

struct CommandRoomSay {
    OptionalString message;  // 1
    friend bool operator==(const CommandRoomSay&, const CommandRoomSay&) = default;
};

struct CommandJoinGame {
    PackedOptional<std::int32_t> game_id;  // 1, sint32
    OptionalString password;  // 2
    PackedOptional<bool> spectator;  // 3
    PackedOptional<bool> override_restrictions;  // 4
    PackedOptional<bool> join_as_judge;  // 5
    friend bool operator==(const CommandJoinGame&, const CommandJoinGame&) = default;
};

struct RoomCommand {
    OptionalBox<Empty> leave_room;  // 1000
    OptionalBox<CommandRoomSay> room_say;  // 1001
    OptionalBox<CommandJoinGame> join_game;  // 1003
    friend bool operator==(const RoomCommand&, const RoomCommand&) = default;
};

/// Every unit the client sends.
struct CommandContainer {
    PackedOptional<std::uint64_t> cmd_id;  // 1
    PackedOptional<std::uint32_t> game_id;  // 10
    PackedOptional<std::uint32_t> room_id;  // 20
    std::vector<SessionCommand> session_command;  // 100
    std::vector<RoomCommand> room_command;  // 102
    friend bool operator==(const CommandContainer&, const CommandContainer&) = default;
};

}  // namespace quillmere::cockatrice
