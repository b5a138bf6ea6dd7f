#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "cockatrice/protocol/messages.hpp"
#include "cockatrice/connection/session_records.hpp"

namespace quillmere::cockatrice::connection {

RoomSummary room_summary_from_info(const ServerInfoRoom& info);
GameSummary game_summary_from_info(const ServerInfoGame& info);
UserSummary user_summary_from_info(const ServerInfoUser& info);
/// The game join's result, or "The server accepted the game join without game details."
std::expected<GameJoinResult, std::string> game_join_result_from_event(const EventGameJoined& event);

/// Whether name `a` sorts before `b`: bytes compared with the ASCII letters A to Z as a to z, a
/// beginning before the longer name.
bool name_key_less(std::string_view a, std::string_view b);
/// Removes every user whose name equals `name` byte for byte.
void remove_user_by_name(std::vector<UserSummary>& users, std::string_view name);
/// Stable sort by name with ASCII letters compared without case.
void sort_users_by_name(std::vector<UserSummary>& users);
/// Appends the user and sorts as sort_users_by_name does; when the list is already in that order
/// the user is inserted after its equals instead, with the same result and without a full sort.
void add_user_sorted(std::vector<UserSummary>& users, UserSummary user);

}  // namespace quillmere::cockatrice::connection
