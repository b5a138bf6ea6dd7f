#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "cockatrice/protocol/messages.hpp"
#include "cockatrice/connection/connection_state.hpp"
#include "cockatrice/connection/session_records.hpp"

namespace quillmere::cockatrice::connection {

/// The joined room from a join response, or the failure text.
std::expected<RoomSession, std::string> interpret_join_room_response(const Response& response, std::uint32_t room_id);

/// Applies one room event to the live room (users, games, newest chat lines); false when the event
/// is not for the joined room and nothing changed.
bool apply_room_event(LiveRoomSnapshot& live, const RoomEvent& event);
/// The same on the published live room: the changed parts are copied, the new view swapped in.
bool apply_room_event(LiveRoomCell& live, const RoomEvent& event);

}  // namespace quillmere::cockatrice::connection
