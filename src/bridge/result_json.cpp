/*
 * Serialises the connection's result records into compact JSON through a JsonWriter, with one
 * write_json overload per record type. Each overload writes its keys as literal fragments, so the
 * key order is the order of the statements. Nested records, optionals and lists go back through
 * the same overload set. write_list picks string, number or record writing for each element type
 * at compile time, and write_optional writes a record or null. The live-room view is written from
 * the shared data it points to, with its users streamed from the shared list.
 */
#include "bridge/result_json.hpp"

#include <utility>

namespace quillmere::bridge {
namespace {

// Each element is written by the branch chosen at compile time for T: a string through the
// writer's string escaping, an integral type as a number, and anything else through the matching
// write_json overload, which must exist or the instantiation fails to compile.
template <class T>
void write_list(JsonWriter& out, const std::vector<T>& items) {
    out.raw("[");
    for (std::size_t i = 0; i < items.size(); ++i) {
        // A comma goes before every element except the first, so {a,b} gives [a,b] and an empty
        // vector gives [].
        if (i) out.raw(",");
        if constexpr (std::is_same_v<T, std::string>)
            out.string(items[i]);
        else if constexpr (std::is_integral_v<T>)
            out.number(items[i]);
        else
            write_json(out, items[i]);
    }
    out.raw("]");
}

// Only for record types: a present value is passed to write_json, and there is no write_json
// overload for a plain string.
template <class T>
void write_optional(JsonWriter& out, const std::optional<T>& value) {
    if (value)
        write_json(out, *value);
    else
        out.null();
}

}  // namespace

void write_json(JsonWriter& out, const cockatrice::ServerSummary& summary) {
    // Every later key literal starts with its own comma, so keys can be reordered or added by
    // moving whole pairs of lines.
    out.raw("{\"host\":");
    out.string(summary.host);
    out.raw(",\"port\":");
    out.number(summary.port);
    out.raw(",\"transport\":");
    out.string(summary.transport);
    out.raw(",\"serverName\":");
    out.string(summary.serverName);
    out.raw(",\"serverVersion\":");
    out.string(summary.serverVersion);
    out.raw(",\"protocolVersion\":");
    out.number(summary.protocolVersion);
    out.raw(",\"supportedProtocolVersion\":");
    out.number(summary.supportedProtocolVersion);
    out.raw(",\"supportsPasswordHash\":");
    out.boolean(summary.supportsPasswordHash);
    out.raw(",\"compatible\":");
    out.boolean(summary.compatible);
    out.raw(",\"latencyMs\":");
    out.number(summary.latencyMs);
    out.raw("}");
}

void write_json(JsonWriter& out, const connection::ConnectionStatus& status) {
    out.raw("{\"phase\":");
    out.string(status.phase);
    out.raw(",\"lastError\":");
    // lastError is written inline rather than through write_optional, because it holds a string
    // and write_optional would look for a write_json overload for strings.
    if (status.lastError)
        out.string(*status.lastError);
    else
        out.null();
    out.raw(",\"lastServer\":");
    // When no server has been reached yet, lastServer is written as null.
    write_optional(out, status.lastServer);
    out.raw(",\"authenticatedUser\":");
    write_optional(out, status.authenticatedUser);
    out.raw("}");
}

void write_json(JsonWriter& out, const connection::AuthenticatedUser& user) {
    out.raw("{\"userName\":");
    out.string(user.userName);
    out.raw(",\"userLevel\":");
    out.number(user.userLevel);
    out.raw(",\"registered\":");
    out.boolean(user.registered);
    out.raw(",\"serverName\":");
    out.string(user.serverName);
    out.raw(",\"missingFeatures\":");
    write_list(out, user.missingFeatures);
    out.raw("}");
}

void write_json(JsonWriter& out, const connection::RoomSummary& room) {
    out.raw("{\"roomId\":");
    out.number(room.roomId);
    out.raw(",\"name\":");
    out.string(room.name);
    out.raw(",\"description\":");
    out.string(room.description);
    out.raw(",\"gameCount\":");
    out.number(room.gameCount);
    out.raw(",\"playerCount\":");
    out.number(room.playerCount);
    out.raw(",\"autoJoin\":");
    out.boolean(room.autoJoin);
    out.raw(",\"gameTypes\":");
    write_list(out, room.gameTypes);
    out.raw(",\"permissionLevel\":");
    out.string(room.permissionLevel);
    out.raw("}");
}

void write_json(JsonWriter& out, const connection::GameSummary& game) {
    out.raw("{\"gameId\":");
    out.number(game.gameId);
    out.raw(",\"roomId\":");
    out.number(game.roomId);
    out.raw(",\"description\":");
    out.string(game.description);
    out.raw(",\"creatorName\":");
    out.string(game.creatorName);
    out.raw(",\"withPassword\":");
    out.boolean(game.withPassword);
    out.raw(",\"maxPlayers\":");
    out.number(game.maxPlayers);
    out.raw(",\"playerCount\":");
    out.number(game.playerCount);
    out.raw(",\"spectatorCount\":");
    out.number(game.spectatorCount);
    out.raw(",\"spectatorsAllowed\":");
    out.boolean(game.spectatorsAllowed);
    out.raw(",\"spectatorsNeedPassword\":");
    out.boolean(game.spectatorsNeedPassword);
    out.raw(",\"onlyRegistered\":");
    out.boolean(game.onlyRegistered);
    out.raw(",\"started\":");
    out.boolean(game.started);
    out.raw(",\"closed\":");
    out.boolean(game.closed);
    out.raw(",\"gameTypeIds\":");
    write_list(out, game.gameTypeIds);
    out.raw("}");
}

void write_json(JsonWriter& out, const connection::UserSummary& user) {
    out.raw("{\"name\":");
    out.string(user.name);
    out.raw(",\"userLevel\":");
    out.number(user.userLevel);
    out.raw(",\"registered\":");
    out.boolean(user.registered);
    out.raw(",\"country\":");
    out.string(user.country);
    out.raw("}");
}

void write_json(JsonWriter& out, const connection::ChatEntry& entry) {
    out.raw("{\"author\":");
    out.string(entry.author);
    out.raw(",\"message\":");
    out.string(entry.message);
    out.raw(",\"kind\":");
    out.string(entry.kind);
    out.raw(",\"timestamp\":");
    out.number(entry.timestamp);
    out.raw("}");
}

// Lets write_list serialise lists of shared chat entries, each written as the entry it points to.
void write_json(JsonWriter& out, const std::shared_ptr<const connection::ChatEntry>& entry) { write_json(out, *entry); }

void write_json(JsonWriter& out, const connection::RoomSession& session) {
    out.raw("{\"room\":");
    // The room is nested as a full object, followed by the users and games arrays.
    write_json(out, session.room);
    out.raw(",\"users\":");
    write_list(out, session.users);
    out.raw(",\"games\":");
    write_list(out, session.games);
    out.raw("}");
}

void write_json(JsonWriter& out, const connection::LiveRoomSnapshot& snapshot) {
    out.raw("{\"session\":");
    // session is written as null when no room is held.
    write_optional(out, snapshot.session);
    out.raw(",\"messages\":");
    write_list(out, snapshot.messages);
    out.raw("}");
}

void write_json(JsonWriter& out, const connection::LiveRoomView& view) {
    out.raw("{\"session\":");
    // The view holds shared pointers, so room, games and messages are dereferenced and written
    // where they live instead of being copied into a RoomSession first.
    if (view.session) {
        // The same record as a RoomSession's, the users read from the shared list in place.
        out.raw("{\"room\":");
        write_json(out, *view.session->room);
        // The users array brackets are written by hand because the user list is visited through
        // for_each rather than handed over as a vector.
        out.raw(",\"users\":[");
        bool first = true;
        view.session->users.for_each([&](const connection::UserSummary& user) {
            // std::exchange returns the old flag and clears it, so the first user gets no comma
            // and each later one gets one.
            if (!std::exchange(first, false)) out.raw(",");
            write_json(out, user);
        });
        out.raw("],\"games\":");
        write_list(out, *view.session->games);
        out.raw("}");
    } else {
        out.null();
    }
    out.raw(",\"messages\":");
    write_list(out, *view.messages);
    out.raw("}");
}

void write_json(JsonWriter& out, const connection::GameJoinResult& result) {
    out.raw("{\"game\":");
    // The game summary is nested as a full object, with the join details following it as sibling
    // keys.
    write_json(out, result.game);
    out.raw(",\"hostId\":");
    out.number(result.hostId);
    out.raw(",\"playerId\":");
    out.number(result.playerId);
    out.raw(",\"spectator\":");
    out.boolean(result.spectator);
    out.raw(",\"judge\":");
    out.boolean(result.judge);
    out.raw(",\"resuming\":");
    out.boolean(result.resuming);
    out.raw("}");
}

void write_json(JsonWriter& out, const connection::RegistrationResult& result) {
    out.raw("{\"userName\":");
    out.string(result.userName);
    out.raw(",\"requiresActivation\":");
    out.boolean(result.requiresActivation);
    out.raw(",\"message\":");
    out.string(result.message);
    out.raw("}");
}

void write_json(JsonWriter& out, const connection::ActivationResult& result) {
    out.raw("{\"userName\":");
    out.string(result.userName);
    out.raw(",\"message\":");
    out.string(result.message);
    out.raw("}");
}

// The room list is written as a bare JSON array rather than as an object, so result_json can be
// used on a vector of rooms.
void write_json(JsonWriter& out, const std::vector<connection::RoomSummary>& rooms) { write_list(out, rooms); }

}  // namespace quillmere::bridge
