#include "cockatrice/connection/rooms.hpp"

#include "cockatrice/connection/record_builders.hpp"
#include "cockatrice/connection/response_codes.hpp"
#include "cockatrice/connection/session_commands.hpp"
#include "cockatrice/connection/session_task_impl.hpp"

#include <algorithm>

namespace quillmere::cockatrice::connection {

namespace {

std::string_view chat_kind(const PackedOptional<std::int32_t>& message_type) {
    switch (message_type.value_or(0)) {
    case 1: return "welcome";
    case 2: return "history";
    default: return "user";
    }
}

template <typename Slot>
bool matches(const std::optional<Slot>& slot, std::uint64_t id) {
    return slot && slot->commandId == id;
}

template <typename Slot>
auto take(std::optional<Slot>& slot) {
    auto reply = std::move(slot->reply);
    slot.reset();
    return reply;
}

}  // namespace

namespace {

bool for_joined_room(const RoomSession* joined, const RoomEvent& event) {
    return event.room_id && joined && joined->room.roomId == *event.room_id;
}

bool changes_room(const RoomEvent& event) {
    return (event.join_room && event.join_room->user_info) || (event.leave_room && event.leave_room->name) || event.list_games;
}

bool adds_chat_line(const RoomEvent& event) {
    return event.room_say && event.room_say->message && !event.room_say->message->empty();
}

// Users joining or leaving and a new game list.
void apply_room_change(RoomSession& room, const RoomEvent& event) {
    if (event.join_room && event.join_room->user_info) {
        auto user = user_summary_from_info(*event.join_room->user_info);
        remove_user_by_name(room.users, user.name);
        add_user_sorted(room.users, std::move(user));
    }
    if (event.leave_room && event.leave_room->name) remove_user_by_name(room.users, *event.leave_room->name);
    if (event.list_games) {
        room.games.clear();
        for (const auto& game : event.list_games->game_list) room.games.push_back(game_summary_from_info(game));
    }
}

ChatEntry chat_line(const RoomEvent& event) {
    const auto& say = *event.room_say;
    return ChatEntry{std::string(say.name.value_or("Server")), std::string(*say.message),
                     std::string(chat_kind(say.message_type)), say.time_of.value_or(0)};
}

// The chat line, dropping the oldest beyond the most the room keeps.
template <class Line>
void append_chat_line(std::vector<Line>& messages, Line line) {
    messages.push_back(std::move(line));
    if (messages.size() > max_chat_entries)
        messages.erase(messages.begin(), messages.begin() + static_cast<std::ptrdiff_t>(messages.size() - max_chat_entries));
}

}  // namespace

bool apply_room_event(LiveRoomSnapshot& live, const RoomEvent& event) {
    if (!for_joined_room(live.session ? &*live.session : nullptr, event)) return false;
    if (changes_room(event)) apply_room_change(*live.session, event);
    if (adds_chat_line(event)) append_chat_line(live.messages, chat_line(event));
    return true;
}

bool apply_room_event(LiveRoomCell& live, const RoomEvent& event) {
    bool applied = false;
    live.update([&](const LiveRoomView& now) -> std::optional<LiveRoomView> {
        if (!for_joined_room(now.session.get(), event)) return std::nullopt;
        applied = true;
        LiveRoomView next = now;  // the parts this event leaves alone stay shared
        if (changes_room(event)) {
            auto room = std::make_shared<RoomSession>(*now.session);
            apply_room_change(*room, event);
            next.session = std::move(room);
        }
        if (adds_chat_line(event)) {
            ChatLines messages;
            messages.reserve(std::min(now.messages->size() + 1, max_chat_entries));
            // The lines that stay are shared with the view before: only their pointers are copied.
            const std::size_t kept = std::min(now.messages->size(), max_chat_entries - 1);
            messages.assign(now.messages->end() - static_cast<std::ptrdiff_t>(kept), now.messages->end());
            append_chat_line(messages, std::make_shared<const ChatEntry>(chat_line(event)));
            next.messages = std::make_shared<const ChatLines>(std::move(messages));
        }
        return next;
    });
    return applied;
}

std::expected<RoomSession, std::string> interpret_join_room_response(const Response& response, std::uint32_t room_id) {
    if (response_code_of(response) != response_code_ok)
        return std::unexpected("Could not join room " + std::to_string(room_id) + " (response " +
                               code_and_text(response_code_of(response)) + ".");
    if (!response.join_room || !response.join_room->room_info)
        return std::unexpected(std::string("The server accepted the room join without returning room data."));
    const auto& info = *response.join_room->room_info;
    RoomSession session;
    session.room = room_summary_from_info(info);
    session.users.reserve(info.user_list.size());
    for (const auto& user : info.user_list) session.users.push_back(user_summary_from_info(user));
    session.games.reserve(info.game_list.size());
    for (const auto& game : info.game_list) session.games.push_back(game_summary_from_info(game));
    return session;
}

namespace detail {

std::string trim_text(std::string_view text) { return trim_host(text); }

net::awaitable<SessionTask::Handled> SessionTask::on_list_rooms(request::ListRooms request) {
    auto command = build_list_rooms_command(tracker_);
    const std::uint64_t id = *command.cmd_id;
    auto sent = co_await send(command);
    if (!sent) {
        request.reply.send(std::unexpected(sent.error().text()));
        co_return Ending{Ending::Kind::RequestSendFailure, sent.error().text()};
    }
    room_list_.emplace(PendingRoomList{now(), id, std::move(request.reply)});
    co_return std::nullopt;
}

void SessionTask::on_list_rooms_response(const Response& response, std::uint64_t id) {
    // An accepted list request is answered by the room-list event that carries the rooms.
    if (!matches(room_list_, id) || response_code_of(response) == response_code_ok) return;
    take(room_list_).send(std::unexpected("Room loading failed (response " + code_and_text(response_code_of(response)) + "."));
}

void SessionTask::on_list_rooms_event(const EventListRooms& event) {
    if (!room_list_) return;
    std::vector<RoomSummary> rooms;
    rooms.reserve(event.room_list.size());
    for (const auto& info : event.room_list) rooms.push_back(room_summary_from_info(info));
    take(room_list_).send(std::move(rooms));
}

net::awaitable<SessionTask::Handled> SessionTask::on_join_room(request::JoinRoom request) {
    auto command = build_join_room_command(tracker_, request.roomId);
    const std::uint64_t id = *command.cmd_id;
    auto sent = co_await send(command);
    if (!sent) {
        request.reply.send(std::unexpected(sent.error().text()));
        co_return Ending{Ending::Kind::RequestSendFailure, sent.error().text()};
    }
    room_join_.emplace(PendingRoomJoin{now(), id, request.roomId, std::move(request.reply)});
    co_return std::nullopt;
}

void SessionTask::on_join_room_response(const Response& response, std::uint64_t id) {
    if (!matches(room_join_, id)) return;
    const std::uint32_t room_id = room_join_->roomId;
    auto reply = take(room_join_);
    auto result = interpret_join_room_response(response, room_id);
    // The live room shows the joined room before the caller hears of it.
    if (result) replace_live_room(*result);
    reply.send(std::move(result));
}

net::awaitable<SessionTask::Handled> SessionTask::on_leave_room(request::LeaveRoom request) {
    auto command = build_leave_room_command(tracker_, request.roomId);
    const std::uint64_t id = *command.cmd_id;
    auto sent = co_await send(command);
    if (!sent) {
        request.reply.send(std::unexpected(sent.error().text()));
        co_return Ending{Ending::Kind::RequestSendFailure, sent.error().text()};
    }
    room_leave_.emplace(PendingRoomLeave{now(), id, std::move(request.reply)});
    co_return std::nullopt;
}

void SessionTask::on_leave_room_response(const Response& response, std::uint64_t id) {
    if (!matches(room_leave_, id)) return;
    auto reply = take(room_leave_);
    if (response_code_of(response) != response_code_ok) {
        reply.send(std::unexpected("Could not leave room (response " + code_and_text(response_code_of(response)) + "."));
        return;
    }
    replace_live_room(std::nullopt);
    reply.send({});
}

net::awaitable<SessionTask::Handled> SessionTask::on_room_message(request::SendRoomMessage request) {
    std::string message = trim_text(request.message);
    if (message.empty()) {
        request.reply.send(std::unexpected(std::string("The room message cannot be empty.")));
        co_return std::nullopt;
    }
    auto command = build_room_say_command(tracker_, request.roomId, message);
    const std::uint64_t id = *command.cmd_id;
    auto sent = co_await send(command);
    if (!sent) {
        request.reply.send(std::unexpected(sent.error().text()));
        co_return Ending{Ending::Kind::RequestSendFailure, sent.error().text()};
    }
    room_message_.emplace(PendingRoomMessage{now(), id, std::move(request.reply)});
    co_return std::nullopt;
}

void SessionTask::on_room_say_response(const Response& response, std::uint64_t id) {
    if (!matches(room_message_, id)) return;
    auto reply = take(room_message_);
    if (response_code_of(response) != response_code_ok) {
        reply.send(std::unexpected("Could not send room message (response " + code_and_text(response_code_of(response)) + "."));
        return;
    }
    reply.send({});
}

net::awaitable<SessionTask::Handled> SessionTask::on_join_game(request::JoinGame request) {
    auto command = build_join_game_command(tracker_, request.roomId, request.gameId, request.password, request.spectator);
    const std::uint64_t id = *command.cmd_id;
    auto sent = co_await send(command);
    if (!sent) {
        request.reply.send(std::unexpected(sent.error().text()));
        co_return Ending{Ending::Kind::RequestSendFailure, sent.error().text()};
    }
    game_join_.emplace(PendingGameJoin{now(), id, request.gameId, false, std::move(request.reply)});
    co_return std::nullopt;
}

void SessionTask::on_join_game_response(const Response& response, std::uint64_t id) {
    if (!matches(game_join_, id)) return;
    if (response_code_of(response) != response_code_ok) {
        take(game_join_)
            .send(std::unexpected("Could not join game (response " + code_and_text(response_code_of(response)) + "."));
        return;
    }
    // Accepted: the game-joined event for this game completes the join; the deadline keeps running.
    game_join_->accepted = true;
}

void SessionTask::on_game_joined_event(const EventGameJoined& event) {
    if (!game_join_ || !game_join_->accepted || !event.game_info || !event.game_info->game_id ||
        *event.game_info->game_id != game_join_->gameId)
        return;
    take(game_join_).send(game_join_result_from_event(event));
}

void SessionTask::on_room_event(const RoomEvent& event) {
    if (!event.room_id || !may_publish()) return;
    apply_room_event(*parts_.live_room, event);
}

}  // namespace detail

}  // namespace quillmere::cockatrice::connection
