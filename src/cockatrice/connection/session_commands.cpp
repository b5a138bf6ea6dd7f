/*
 * Builds the protocol containers the session sends. Each builder fills one command, takes a fresh
 * id from the tracker recorded under the command's PendingCommandKind, and wraps the command as
 * either a session command or a room command. Room commands also carry the room id in the
 * container. After a container has been sent, wipe_container_secrets overwrites the passwords and
 * hashes it still holds.
 */
#include "cockatrice/connection/session_commands.hpp"

#include <openssl/crypto.h>

namespace quillmere::cockatrice::connection {

namespace {

CommandContainer with_session_command(std::uint64_t id, SessionCommand command) {
    CommandContainer container;
    container.cmd_id = id;
    container.session_command.push_back(std::move(command));
    return container;
}

// The room is named in the container, not in the command.
CommandContainer with_room_command(std::uint64_t id, std::uint32_t room_id, RoomCommand command) {
    CommandContainer container;
    container.cmd_id = id;
    container.room_id = room_id;
    container.room_command.push_back(std::move(command));
    return container;
}

void wipe_field(OptionalString& field) noexcept {
    // A missing field is left as it is; a present one is overwritten when non-empty and then
    // reset.
    if (!field) return;
    const std::string_view text = *field;
    // The text's bytes live in the field's own heap block; overwrite them before dropping it.
    if (!text.empty()) OPENSSL_cleanse(const_cast<char*>(text.data()), text.size());
    field.reset();
}

}  // namespace

// Features are copied in the order of client_features, and client_version is always included.
CommandContainer build_login_command(CommandTracker& tracker, std::string_view user_name,
                                     std::optional<std::string_view> password, std::optional<std::string_view> hashed_password,
                                     std::string_view client_id) {
    CommandLogin login;
    login.user_name = user_name;
    if (password) login.password = *password;
    login.client_id = client_id;
    login.client_version = client_version;
    for (auto feature : client_features) login.client_features.emplace_back(feature);
    if (hashed_password) login.hashed_password = *hashed_password;
    SessionCommand command;
    command.login = std::move(login);
    return with_session_command(tracker.issue(PendingCommandKind::Login), std::move(command));
}

CommandContainer build_session_command(CommandTracker& tracker, PendingCommandKind kind, SessionCommand command) {
    return with_session_command(tracker.issue(kind), std::move(command));
}

// Goes through build_session_command with the Ping kind.
CommandContainer build_ping_command(CommandTracker& tracker) {
    SessionCommand command;
    command.ping = Empty{};
    return build_session_command(tracker, PendingCommandKind::Ping, std::move(command));
}

CommandContainer build_list_rooms_command(CommandTracker& tracker) {
    SessionCommand command;
    command.list_rooms = Empty{};
    return with_session_command(tracker.issue(PendingCommandKind::ListRooms), std::move(command));
}

// Joining is a session command with the room id in its body. Leaving, saying and joining a game
// are room commands addressed through the container.
CommandContainer build_join_room_command(CommandTracker& tracker, std::uint32_t room_id) {
    SessionCommand command;
    command.join_room.emplace().room_id = room_id;
    return with_session_command(tracker.issue(PendingCommandKind::JoinRoom), std::move(command));
}

CommandContainer build_leave_room_command(CommandTracker& tracker, std::uint32_t room_id) {
    RoomCommand command;
    command.leave_room = Empty{};
    return with_room_command(tracker.issue(PendingCommandKind::LeaveRoom), room_id, std::move(command));
}

CommandContainer build_room_say_command(CommandTracker& tracker, std::uint32_t room_id, std::string_view message) {
    RoomCommand command;
    command.room_say.emplace().message = message;
    return with_room_command(tracker.issue(PendingCommandKind::RoomSay), room_id, std::move(command));
}

CommandContainer build_join_game_command(CommandTracker& tracker, std::uint32_t room_id, std::int32_t game_id,
                                         std::string_view password, bool spectator) {
    RoomCommand command;
    auto& join = command.join_game.emplace();
    join.game_id = game_id;
    join.password = password;
    join.spectator = spectator;
    // Override and judge joins are always requested as false.
    join.override_restrictions = false;
    join.join_as_judge = false;
    return with_room_command(tracker.issue(PendingCommandKind::JoinGame), room_id, std::move(command));
}

// Clears the login and registration passwords and hashes, and the join-game password; no other
// field is touched.
void wipe_container_secrets(CommandContainer& container) noexcept {
    for (auto& command : container.session_command) {
        if (command.login) {
            wipe_field(command.login->password);
            wipe_field(command.login->hashed_password);
        }
        if (command.register_) {
            wipe_field(command.register_->password);
            wipe_field(command.register_->hashed_password);
        }
    }
    for (auto& command : container.room_command)
        if (command.join_game) wipe_field(command.join_game->password);
}

}  // namespace quillmere::cockatrice::connection
