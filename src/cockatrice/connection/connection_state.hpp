#pragma once

#include <boost/asio/any_io_executor.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "cockatrice/connection/async_primitives.hpp"
#include "cockatrice/protocol/cockatrice_error.hpp"
#include "cockatrice/protocol/server_summary.hpp"
#include "cockatrice/connection/session_records.hpp"
#include "cockatrice/connection/session_request.hpp"
#include "cockatrice/connection/user_list.hpp"

namespace quillmere::cockatrice::connection {

/// The eight phases of the published status.
namespace phase {
inline constexpr std::string_view offline = "offline";
inline constexpr std::string_view connecting = "connecting";
inline constexpr std::string_view connected = "connected";
inline constexpr std::string_view incompatible = "incompatible";
inline constexpr std::string_view probing = "probing";
inline constexpr std::string_view reachable = "reachable";
inline constexpr std::string_view authenticated = "authenticated";
inline constexpr std::string_view error = "error";
}  // namespace phase

/// What the status command returns.
struct ConnectionStatus {
    std::string phase{phase::offline};
    std::optional<std::string> lastError;
    std::optional<ServerSummary> lastServer;
    std::optional<AuthenticatedUser> authenticatedUser;
    friend bool operator==(const ConnectionStatus&, const ConnectionStatus&) = default;
};

/// The status under its reader-writer lock. The lock is held only while the record is copied or
/// replaced, never across a wait, so a short blocking lock serves readers without delaying them.
struct StatusCell {
    mutable std::shared_mutex lock;
    ConnectionStatus value;
};

/// The live session's handle under an asynchronous mutex: a disconnect holds it while it waits
/// for the old session task to end.
struct SessionSlot {
    AsyncMutex lock;
    std::optional<SessionHandle> handle;
};

/// The chat as it is published: the kept lines, oldest first, each line shared by every view that
/// shows it, so that a new line copies pointers and never the lines.
using ChatLines = std::vector<std::shared_ptr<const ChatEntry>>;

/// The bytes one chat line takes in the live room's accounting (its record and its texts).
std::size_t chat_line_bytes(const ChatEntry& line) noexcept;
/// The bytes one game takes in the same accounting.
std::size_t game_bytes(const GameSummary& game) noexcept;

/// The joined room as published: each part is shared from one view to the next until a change
/// replaces it, and a join or a leave shares all but one path of the user list.
struct PublishedRoom {
    std::shared_ptr<const RoomSummary> room;  // never null
    UserList users;
    std::shared_ptr<const std::vector<GameSummary>> games;  // never null
    /// A copy as a plain record.
    RoomSession record() const;
};

/// The live room as it is published: immutable parts, shared from one view to the next, so that a
/// chat line copies only the chat's pointers and a join only one path of the users.
struct LiveRoomView {
    std::shared_ptr<const PublishedRoom> session;  // null when no room is joined
    std::shared_ptr<const ChatLines> messages;  // never null
    std::size_t chat_bytes = 0;  // the chat's bytes, at most max_chat_bytes
    /// A copy of the joined room and its chat.
    LiveRoomSnapshot snapshot() const;
    /// The bytes the view keeps: its chat, its users and its games.
    std::size_t kept_bytes() const noexcept;
};

/// The joined room and its chat. A change builds a new view next to the current one and swaps it in,
/// so a reader only copies a pointer and never waits while a writer works on the next view. A view
/// is freed as soon as nobody holds it, never on a reader's thread: the writer that replaces a view
/// nobody else holds frees it, and a reader that lets go of a replaced view last hands it to a sweep
/// on the reclaiming executor (the runtime unless another is given). The writer that replaces a view
/// a reader holds arms that sweep, reclaim_delay later, so a reader only queues the view; a reader
/// that finds no sweep due (it held the view longer than that) queues one to run at once. A writer
/// that finds the sweep overdue (its executor busy or stopped) frees what waits itself. A sweep the
/// executor's context drops unrun as it shuts down frees what waited for it, and that executor is
/// given no further sweep: a view handed over then is freed at once.
class LiveRoomCell {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    /// How long after a writer replaced a view a reader holds the sweep it arms runs: longer than a
    /// read of a large room takes, short enough that the memory goes back at once for any use.
    static constexpr std::chrono::milliseconds reclaim_delay{2};
    /// How long past its time a sweep may be before a writer frees what waits for it.
    static constexpr std::chrono::milliseconds reclaim_overdue{20};

    LiveRoomCell();
    /// `now`: the time the sweeps are timed by (the monotonic clock when empty).
    explicit LiveRoomCell(boost::asio::any_io_executor reclaim, Clock now = {});
    ~LiveRoomCell();
    LiveRoomCell(const LiveRoomCell&) = delete;
    LiveRoomCell& operator=(const LiveRoomCell&) = delete;

    /// The current view; the view stays as it is for as long as it is held.
    std::shared_ptr<const LiveRoomView> view() const;

    /// Publishes make_next(current view) under the write lock, unless it returns nothing (no change).
    template <class MakeNext>
    void update(MakeNext&& make_next) {
        std::lock_guard writing(write_lock_);
        // Only writers replace `current_`, and they hold the write lock, so it may be read here.
        std::optional<LiveRoomView> next = make_next(*current_);
        if (!next) return;
        auto published = publish(std::move(*next));
        {
            std::lock_guard swapping(swap_lock_);
            current_.swap(published);
        }
        // The old view, let go of outside the swap lock: freed here unless a reader holds it.
        let_go_as_writer(std::move(published));
    }

    struct Reclaim;

private:
    std::shared_ptr<const LiveRoomView> publish(LiveRoomView view) const;
    void let_go_as_writer(std::shared_ptr<const LiveRoomView> view) const noexcept;
    /// Frees the views handed over to a sweep that is overdue.
    void free_overdue() const noexcept;
    /// Makes sure a sweep runs after the views handed over from now on.
    void arm_sweep() const noexcept;

    std::shared_ptr<Reclaim> reclaim_;  // shared with every view's deleter
    mutable std::mutex swap_lock_;  // held only to copy or replace current_
    std::shared_ptr<const LiveRoomView> current_;  // never null
    std::mutex write_lock_;  // one writer at a time, so each change builds on the one before
};

std::shared_ptr<StatusCell> new_status();
std::shared_ptr<SessionSlot> new_session_slot();
std::shared_ptr<LiveRoomCell> new_live_state();
std::shared_ptr<LiveRoomCell> new_live_state(boost::asio::any_io_executor reclaim, LiveRoomCell::Clock now = {});

/// The one shared connection state: its three parts are shared with every session task it starts.
struct CockatriceConnectionState {
    std::shared_ptr<StatusCell> status = new_status();
    std::shared_ptr<SessionSlot> session = new_session_slot();
    std::shared_ptr<LiveRoomCell> live_room = new_live_state();
};

/// Replaces the whole status record.
void publish_status(StatusCell& status, std::string_view phase, std::optional<std::string> last_error,
                    std::optional<ServerSummary> last_server, std::optional<AuthenticatedUser> user);
/// Phase "error" with the text, keeping the last known server and dropping the user.
void publish_error(StatusCell& status, std::string text);
/// The current lastServer, copied under the read lock.
std::optional<ServerSummary> current_last_server(const StatusCell& status);
/// Sets or clears the joined room; the chat starts empty either way.
void set_live_room(LiveRoomCell& live_room, std::optional<RoomSession> room);

inline void publish_status(const CockatriceConnectionState& state, std::string_view phase, std::optional<std::string> last_error,
                           std::optional<ServerSummary> last_server, std::optional<AuthenticatedUser> user) {
    publish_status(*state.status, phase, std::move(last_error), std::move(last_server), std::move(user));
}
inline void publish_error(const CockatriceConnectionState& state, std::string text) {
    publish_error(*state.status, std::move(text));
}
inline void set_live_room(const CockatriceConnectionState& state, std::optional<RoomSession> room) {
    set_live_room(*state.live_room, std::move(room));
}

/// A copy of the status, taken under the read lock.
ConnectionStatus read_connection_status(const CockatriceConnectionState& state);
/// A copy of the joined room and chat as last published.
LiveRoomSnapshot read_live_room(const CockatriceConnectionState& state);
/// The live room as last published, without a copy: the view stays as it is while it is held.
std::shared_ptr<const LiveRoomView> live_room_view(const CockatriceConnectionState& state);

/// A copy of the live session's request sender, or NoSession when no session is stored.
net::awaitable<std::expected<RequestSender, CockatriceError>> session_sender(const CockatriceConnectionState& state);

}  // namespace quillmere::cockatrice::connection
