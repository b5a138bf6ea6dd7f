/*
 * Converts protocol info records into summaries, filling missing fields with fixed fallbacks: -1
 * for ids, 0 for counts, false for flags and a placeholder text for absent names. It also keeps
 * user lists ordered by name_key_less, which both sort_users_by_name and add_user_sorted use.
 */
#include "cockatrice/connection/record_builders.hpp"

#include <algorithm>

namespace quillmere::cockatrice::connection {

namespace {

std::string text_or(const OptionalString& field, std::string_view fallback) { return std::string(field.value_or(fallback)); }

bool registered_level(std::uint32_t level) { return (level & 2u) != 0; }

// Only A to Z are shifted; bytes from 128 up stay as they are, so non-ASCII letters compare by raw
// byte value.
unsigned char ascii_lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

}  // namespace

bool name_key_less(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = ascii_lower(static_cast<unsigned char>(a[i]));
        const unsigned char y = ascii_lower(static_cast<unsigned char>(b[i]));
        // The first differing folded byte decides: "bob" against "Alice" compares 'b' with 'a',
        // giving false.
        if (x != y) return x < y;
    }
    // When one name is a prefix of the other, the shorter comes first: "Ann" sorts before "anna".
    return a.size() < b.size();
}

RoomSummary room_summary_from_info(const ServerInfoRoom& info) {
    RoomSummary room;
    room.roomId = info.room_id.value_or(-1);
    room.name = text_or(info.name, "Unnamed room");
    room.description = text_or(info.description, "");
    room.gameCount = info.game_count.value_or(0);
    room.playerCount = info.player_count.value_or(0);
    room.autoJoin = info.auto_join.value_or(false);
    for (const auto& type : info.game_type_list)
        if (type.description) room.gameTypes.emplace_back(*type.description);
    room.permissionLevel = text_or(info.permission_level, "");
    return room;
}

GameSummary game_summary_from_info(const ServerInfoGame& info) {
    GameSummary game;
    game.gameId = info.game_id.value_or(-1);
    game.roomId = info.room_id.value_or(-1);
    game.description = text_or(info.description, "Untitled game");
    // A missing creator block and a creator without a name both give "Unknown host".
    game.creatorName = info.creator_info ? text_or(info.creator_info->name, "Unknown host") : "Unknown host";
    game.withPassword = info.with_password.value_or(false);
    game.maxPlayers = info.max_players.value_or(0);
    game.playerCount = info.player_count.value_or(0);
    game.spectatorCount = info.spectators_count.value_or(0);
    game.spectatorsAllowed = info.spectators_allowed.value_or(false);
    game.spectatorsNeedPassword = info.spectators_need_password.value_or(false);
    game.onlyRegistered = info.only_registered.value_or(false);
    game.started = info.started.value_or(false);
    game.closed = info.closed.value_or(false);
    game.gameTypeIds = info.game_types;
    return game;
}

UserSummary user_summary_from_info(const ServerInfoUser& info) {
    UserSummary user;
    user.name = text_or(info.name, "Unknown user");
    user.userLevel = info.user_level.value_or(0);
    user.registered = registered_level(user.userLevel);
    user.country = text_or(info.country, "");
    return user;
}

std::expected<GameJoinResult, std::string> game_join_result_from_event(const EventGameJoined& event) {
    // Without game info there is nothing to build a summary from, so no result is returned.
    if (!event.game_info) return std::unexpected("The server accepted the game join without game details.");
    GameJoinResult result;
    result.game = game_summary_from_info(*event.game_info);
    result.hostId = event.host_id.value_or(-1);
    result.playerId = event.player_id.value_or(-1);
    result.spectator = event.spectator.value_or(false);
    result.judge = event.judge.value_or(false);
    result.resuming = event.resuming.value_or(false);
    return result;
}

void remove_user_by_name(std::vector<UserSummary>& users, std::string_view name) {
    // The match is exact byte for byte, not the case-folded key: removing "Bob" leaves "bob" in
    // place.
    std::erase_if(users, [name](const UserSummary& user) { return user.name == name; });
}

namespace {
bool user_less(const UserSummary& a, const UserSummary& b) { return name_key_less(a.name, b.name); }
}  // namespace

void add_user_sorted(std::vector<UserSummary>& users, UserSummary user) {
    // The order check is a full pass on each call. upper_bound places the user after its equals,
    // which is where a stable sort puts an appended one.
    if (std::is_sorted(users.begin(), users.end(), user_less)) {
        auto at = std::upper_bound(users.begin(), users.end(), user, user_less);
        users.insert(at, std::move(user));
        return;
    }
    users.push_back(std::move(user));
    // A stable sort keeps the appended user after any equal names. A list of one is left as it is.
    if (users.size() >= 2) sort_users_by_name(users);
}

void sort_users_by_name(std::vector<UserSummary>& users) {
    std::stable_sort(users.begin(), users.end(),
                     [](const UserSummary& a, const UserSummary& b) { return name_key_less(a.name, b.name); });
}

}  // namespace quillmere::cockatrice::connection
