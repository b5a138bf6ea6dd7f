/*
 * Keeps the joined room's live state (users, games and chat lines) current from room events, and
 * runs the session task's room requests: listing rooms, joining and leaving a room, saying a line
 * and joining a game. Each request handler sends one command and, once it is sent, parks the
 * caller's reply in a pending slot of its kind, tagged with the command id and the time it was
 * sent. A later response with that id, or the event that carries the result, takes the slot and
 * answers the caller. Room events go either to a plain snapshot or to a published cell where only
 * the changed parts are copied. Text from the server is clipped and lists are capped to fixed
 * limits before they are kept.
 */
#include "cockatrice/connection/rooms.hpp"

#include "cockatrice/connection/kept_text.hpp"
#include "cockatrice/connection/record_builders.hpp"
#include "cockatrice/connection/response_codes.hpp"
#include "cockatrice/connection/session_commands.hpp"
#include "cockatrice/connection/session_task_impl.hpp"
#include "cockatrice/protocol/server_host.hpp"

#include <algorithm>

namespace quillmere::cockatrice::connection {

namespace {

// A missing message type counts as 0, so it reads as "user", as does any number other than 1 or 2.
std::string_view chat_kind(const PackedOptional<std::int32_t>& message_type) {
    switch (message_type.value_or(0)) {
    case 1: return "welcome";
    case 2: return "history";
    default: return "user";
    }
}

// True only while a request of this kind is waiting and its command id is `id`; answers to stale
// or other commands leave the slot alone.
template <typename Slot>
bool matches(const std::optional<Slot>& slot, std::uint64_t id) {
    return slot && slot->commandId == id;
}

// The slot must hold a value. The reply is moved out before the slot is reset, so the slot is
// already empty when the caller sends on the returned reply.
template <typename Slot>
auto take(std::optional<Slot>& slot) {
    auto reply = std::move(slot->reply);
    slot.reset();
    return reply;
}

}  // namespace

namespace {

// False when the event names no room, no room is joined, or the ids differ.
bool for_joined_room(const RoomSession* joined, const RoomEvent& event) {
    return event.room_id && joined && joined->room.roomId == *event.room_id;
}

// A join without user info or a leave without a name changes no user.
bool changes_users(const RoomEvent& event) {
    return (event.join_room && event.join_room->user_info) || (event.leave_room && event.leave_room->name);
}

// A missing or empty message adds no line.
bool adds_chat_line(const RoomEvent& event) {
    return event.room_say && event.room_say->message && !event.room_say->message->empty();
}

// A user as the live room keeps it: name and country clipped to what a real one never exceeds.
UserSummary kept_user(const ServerInfoUser& info) {
    auto user = user_summary_from_info(info);
    if (user.name.size() > max_short_text_bytes) user.name = clip_text(user.name, max_short_text_bytes);
    if (user.country.size() > max_short_text_bytes) user.country = clip_text(user.country, max_short_text_bytes);
    return user;
}

// A leaving user's name as the list would hold it.
std::string kept_name(std::string_view name) { return clip_text(name, max_short_text_bytes); }

// Clipped with the same text limit as users; only the first max_game_type_ids type ids are kept.
GameSummary kept_game(const ServerInfoGame& info) {
    auto game = game_summary_from_info(info);
    if (game.description.size() > max_short_text_bytes) game.description = clip_text(game.description, max_short_text_bytes);
    if (game.creatorName.size() > max_short_text_bytes) game.creatorName = clip_text(game.creatorName, max_short_text_bytes);
    if (game.gameTypeIds.size() > max_game_type_ids) game.gameTypeIds.resize(max_game_type_ids);
    return game;
}

// The first max_room_games of a game list.
std::vector<GameSummary> kept_games(const std::vector<ServerInfoGame>& list) {
    std::vector<GameSummary> games;
    // Reserves no more than the capped count, even for a longer list.
    games.reserve(std::min(list.size(), max_room_games));
    for (const auto& info : list) {
        if (games.size() == max_room_games) break;
        games.push_back(kept_game(info));
    }
    return games;
}

// Users joining or leaving: the join's user is added (once) unless the room is full.
void apply_user_change(std::vector<UserSummary>& users, const RoomEvent& event) {
    if (event.join_room && event.join_room->user_info) {
        auto user = kept_user(*event.join_room->user_info);
        remove_user_by_name(users, user.name);
        if (users.size() < max_room_users) add_user_sorted(users, std::move(user));
    }
    if (event.leave_room && event.leave_room->name) remove_user_by_name(users, kept_name(*event.leave_room->name));
}

// The same change on a UserList value through its without and with; the caller gets a new list
// back.
UserList apply_user_change(UserList users, const RoomEvent& event) {
    if (event.join_room && event.join_room->user_info) {
        auto user = kept_user(*event.join_room->user_info);
        users = users.without(user.name).with(std::move(user));
    }
    if (event.leave_room && event.leave_room->name) users = users.without(kept_name(*event.leave_room->name));
    return users;
}

// The line as the chat keeps it: author and message clipped.
ChatEntry chat_line(const RoomEvent& event) {
    // The author falls back to "Server" and the time to 0 when the event leaves them out.
    const auto& say = *event.room_say;
    return ChatEntry{clip_text(say.name.value_or("Server"), max_short_text_bytes),
                     clip_text(*say.message, max_chat_message_bytes), std::string(chat_kind(say.message_type)),
                     say.time_of.value_or(0)};
}

// How many of the oldest lines go when a line of `line_bytes` joins the chat, so that at most
// max_chat_entries lines and max_chat_bytes bytes remain, and the chat's bytes then.
struct RoomForLine {
    // How many of the oldest lines are removed.
    std::size_t drop = 0;
    // The chat's total bytes after the drop, with the new line included.
    std::size_t bytes = 0;
};

// If max_chat_entries were 3 and three lines were kept, the count check drops one line first. Then
// further old lines go while the total would still exceed max_chat_bytes. The new line itself is
// never refused: if it alone exceeds the byte limit, drop reaches lines.size() and every old line
// goes.
template <class Lines, class BytesOf>
RoomForLine make_room_for(const Lines& lines, std::size_t chat_bytes, std::size_t line_bytes, BytesOf bytes_of) {
    std::size_t drop = lines.size() + 1 > max_chat_entries ? lines.size() + 1 - max_chat_entries : 0;
    // The lines dropped for the count no longer count toward the bytes, so the byte loop below
    // starts from what really remains.
    for (std::size_t i = 0; i < drop; ++i) chat_bytes -= bytes_of(lines[i]);
    while (drop < lines.size() && chat_bytes + line_bytes > max_chat_bytes) chat_bytes -= bytes_of(lines[drop++]);
    return {drop, chat_bytes + line_bytes};
}

}  // namespace

// Works in place on a snapshot that keeps no running byte total.
bool apply_room_event(LiveRoomSnapshot& live, const RoomEvent& event) {
    if (!for_joined_room(live.session ? &*live.session : nullptr, event)) return false;
    if (changes_users(event)) apply_user_change(live.session->users, event);
    if (event.list_games) live.session->games = kept_games(event.list_games->game_list);
    if (adds_chat_line(event)) {
        auto line = chat_line(event);
        std::size_t bytes = 0;
        // The total is summed anew on each chat line, because the snapshot stores none.
        for (const auto& kept : live.messages) bytes += chat_line_bytes(kept);
        const auto room = make_room_for(live.messages, bytes, chat_line_bytes(line), chat_line_bytes);
        // drop never exceeds the number of kept lines, so this range stays inside the vector.
        live.messages.erase(live.messages.begin(), live.messages.begin() + static_cast<std::ptrdiff_t>(room.drop));
        live.messages.push_back(std::move(line));
    }
    return true;
}

// update gets the current view. Returning nullopt leaves the view as it is, and a view returned is
// swapped in. applied reports whether the event matched the joined room.
bool apply_room_event(LiveRoomCell& live, const RoomEvent& event) {
    bool applied = false;
    live.update([&](const LiveRoomView& now) -> std::optional<LiveRoomView> {
        // The same test as for_joined_room, on the published view whose room is held by pointer.
        if (!now.session || !event.room_id || now.session->room->roomId != *event.room_id) return std::nullopt;
        applied = true;
        LiveRoomView next = now;  // the parts this event leaves alone stay shared
        // A fresh PublishedRoom is built only when users or games change; otherwise next keeps
        // pointing at the current room.
        if (changes_users(event) || event.list_games) {
            auto room = std::make_shared<PublishedRoom>(*now.session);
            if (changes_users(event)) room->users = apply_user_change(room->users, event);
            if (event.list_games)
                room->games = std::make_shared<const std::vector<GameSummary>>(kept_games(event.list_games->game_list));
            next.session = std::move(room);
        }
        if (adds_chat_line(event)) {
            auto line = std::make_shared<const ChatEntry>(chat_line(event));
            // The view's chat_bytes must equal the summed bytes of these lines. It holds because
            // each added line sets it from room.bytes below.
            const auto& lines = *now.messages;
            const auto room = make_room_for(lines, now.chat_bytes, chat_line_bytes(*line),
                                            [](const auto& kept) { return chat_line_bytes(*kept); });
            // The lines that stay are shared with the view before: only their pointers are copied.
            ChatLines messages;
            // room.drop is at most lines.size(), so this count is at least 1 for the new line.
            messages.reserve(lines.size() - room.drop + 1);
            messages.assign(lines.begin() + static_cast<std::ptrdiff_t>(room.drop), lines.end());
            messages.push_back(std::move(line));
            next.messages = std::make_shared<const ChatLines>(std::move(messages));
            // Carries the running total forward so the next line needs no full sum.
            next.chat_bytes = room.bytes;
        }
        return next;
    });
    return applied;
}

// A non-ok code yields a text naming the room id and the code. An ok answer without room info is
// also a failure, because no session can be built from it.
std::expected<RoomSession, std::string> interpret_join_room_response(const Response& response, std::uint32_t room_id) {
    if (response_code_of(response) != response_code_ok)
        return std::unexpected("Could not join room " + std::to_string(room_id) + " (response " +
                               code_and_text(response_code_of(response)) + ".");
    if (!response.join_room || !response.join_room->room_info)
        return std::unexpected(std::string("The server accepted the room join without returning room data."));
    const auto& info = *response.join_room->room_info;
    RoomSession session;
    session.room = room_summary_from_info(info);
    // The room keeps the first max_room_users users and max_room_games games the server lists.
    session.users.reserve(std::min(info.user_list.size(), max_room_users));
    for (const auto& user : info.user_list) {
        if (session.users.size() == max_room_users) break;
        session.users.push_back(kept_user(user));
    }
    session.games = kept_games(info.game_list);
    return session;
}

namespace detail {

// Delegates to trim_host.
std::string trim_text(std::string_view text) { return trim_host(text); }

// The id is read before sending, while the command is still in hand. A failed send answers the
// caller with the error text and ends the task with RequestSendFailure. A sent command fills the
// slot and the task goes on.
net::awaitable<SessionTask::Handled> SessionTask::on_list_rooms(request::ListRooms request) {
    auto command = build_list_rooms_command(tracker_);
    const std::uint64_t id = *command.cmd_id;
    auto sent = co_await send(command);
    if (!sent) {
        request.reply.send(std::unexpected(sent.error().text()));
        co_return Ending{Ending::Kind::RequestSendFailure, sent.error().text()};
    }
    // emplace replaces any list request of this kind still held in the slot.
    room_list_.emplace(PendingRoomList{now(), id, std::move(request.reply)});
    co_return std::nullopt;
}

void SessionTask::on_list_rooms_response(const Response& response, std::uint64_t id) {
    // An accepted list request is answered by the room-list event that carries the rooms.
    if (!matches(room_list_, id) || response_code_of(response) == response_code_ok) return;
    take(room_list_).send(std::unexpected("Room loading failed (response " + code_and_text(response_code_of(response)) + "."));
}

// The event carries no command id, so it answers whichever list request is waiting; with none
// waiting it is ignored.
void SessionTask::on_list_rooms_event(const EventListRooms& event) {
    if (!room_list_) return;
    std::vector<RoomSummary> rooms;
    rooms.reserve(event.room_list.size());
    for (const auto& info : event.room_list) rooms.push_back(room_summary_from_info(info));
    take(room_list_).send(std::move(rooms));
}

// The room id is kept with the pending join for the failure text.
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
    // Read before take empties the slot.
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

// A refused leave keeps the live room; only an accepted one clears it before the caller hears.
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
    // The trimmed text is what gets sent. Blank input is refused locally, with no command issued
    // and the task left running.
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

// The line itself is not added here; the room's own say event adds it to the live chat.
void SessionTask::on_room_say_response(const Response& response, std::uint64_t id) {
    if (!matches(room_message_, id)) return;
    auto reply = take(room_message_);
    if (response_code_of(response) != response_code_ok) {
        reply.send(std::unexpected("Could not send room message (response " + code_and_text(response_code_of(response)) + "."));
        return;
    }
    reply.send({});
}

// accepted starts false; the pending join finishes only after the response and then the matching
// game-joined event.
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

// A refusal empties the slot and answers at once. An acceptance keeps the slot and waits for the
// event.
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

// Ignored unless a join is waiting, the server has accepted it, and the event's game id equals the
// requested one.
void SessionTask::on_game_joined_event(const EventGameJoined& event) {
    if (!game_join_ || !game_join_->accepted || !event.game_info || !event.game_info->game_id ||
        *event.game_info->game_id != game_join_->gameId)
        return;
    take(game_join_).send(game_join_result_from_event(event));
}

// Events without a room id, or arriving while may_publish is false, change nothing. Whether the
// event matched the joined room is not used here.
void SessionTask::on_room_event(const RoomEvent& event) {
    if (!event.room_id || !may_publish()) return;
    apply_room_event(*parts_.live_room, event);
}

}  // namespace detail

}  // namespace quillmere::cockatrice::connection
