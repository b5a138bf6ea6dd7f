#pragma once

// The JSON answers of the commands: every record is an object with all its keys in a fixed order,
// null for an absent value and [] for an empty list, written compactly.

#include "bridge/json_writer.hpp"
#include "cockatrice/connection/connection_state.hpp"
#include "cockatrice/connection/session_records.hpp"
#include "cockatrice/protocol/server_summary.hpp"

#include <string>
#include <vector>

namespace quillmere::bridge {

namespace connection = cockatrice::connection;

void write_json(JsonWriter& out, const cockatrice::ServerSummary& summary);
void write_json(JsonWriter& out, const connection::ConnectionStatus& status);
void write_json(JsonWriter& out, const connection::AuthenticatedUser& user);
void write_json(JsonWriter& out, const connection::RoomSummary& room);
void write_json(JsonWriter& out, const connection::GameSummary& game);
void write_json(JsonWriter& out, const connection::UserSummary& user);
void write_json(JsonWriter& out, const connection::ChatEntry& entry);
void write_json(JsonWriter& out, const std::shared_ptr<const connection::ChatEntry>& entry);
void write_json(JsonWriter& out, const connection::RoomSession& session);
void write_json(JsonWriter& out, const connection::LiveRoomSnapshot& snapshot);
void write_json(JsonWriter& out, const connection::LiveRoomView& view);
void write_json(JsonWriter& out, const connection::GameJoinResult& result);
void write_json(JsonWriter& out, const connection::RegistrationResult& result);
void write_json(JsonWriter& out, const connection::ActivationResult& result);
void write_json(JsonWriter& out, const std::vector<connection::RoomSummary>& rooms);

/// The compact JSON text of one result record (or of the room list).
template <class Record>
std::string result_json(const Record& record) {
    std::string text;
    JsonWriter out(text);
    write_json(out, record);
    return text;
}

/// The answer of the commands that return nothing.
inline std::string null_json() { return "null"; }

}  // namespace quillmere::bridge
