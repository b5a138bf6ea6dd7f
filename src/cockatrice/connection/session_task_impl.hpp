#pragma once

// The session task's own state and handlers. Only the task's coroutines touch it, all on the
// transport's strand, so nothing here is locked.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include <boost/asio/cancellation_signal.hpp>

#include "cockatrice/connection/command_tracker.hpp"
#include "cockatrice/connection/rooms.hpp"
#include "cockatrice/connection/session_task.hpp"

namespace quillmere::cockatrice::connection::detail {

using time_point = SessionClock::time_point;

// Each slot remembers the command id it waits for: a response to an older command of the same
// kind (one whose request timed out) must not answer the request that waits now.
struct PendingLogin {
    std::string userName;
    std::optional<SecretString> password;  // held only while a hashed login waits for its salt
    time_point started;
    std::uint64_t commandId = 0;
    OneShotSender<AuthenticatedUser> reply;
};
struct PendingRegistration {
    std::string userName;
    time_point started;
    std::uint64_t commandId = 0;
    OneShotSender<RegistrationResult> reply;
};
struct PendingActivation {
    std::string userName;
    time_point started;
    std::uint64_t commandId = 0;
    OneShotSender<ActivationResult> reply;
};
struct PendingRoomList {
    time_point started;
    std::uint64_t commandId = 0;
    OneShotSender<std::vector<RoomSummary>> reply;
};
struct PendingRoomJoin {
    time_point started;
    std::uint64_t commandId = 0;
    std::uint32_t roomId = 0;
    OneShotSender<RoomSession> reply;
};
struct PendingRoomLeave {
    time_point started;
    std::uint64_t commandId = 0;
    OneShotSender<void> reply;
};
struct PendingRoomMessage {
    time_point started;
    std::uint64_t commandId = 0;
    OneShotSender<void> reply;
};
struct PendingGameJoin {
    time_point started;
    std::uint64_t commandId = 0;
    std::int32_t gameId = 0;
    bool accepted = false;
    OneShotSender<GameJoinResult> reply;
};

/// How the serving loop ended; decides the answers and the publications of the ending.
struct Ending {
    enum class Kind { Disconnect, Silence, ReadFailure, RequestSendFailure, PingSendFailure } kind;
    std::string text;  // the error's display text where one is published
};

/// The eight things a pass of the loop waits for, in branch order.
enum Branch : int {
    RequestBranch = 0,
    TickBranch,
    LoginDeadline,
    RoomListDeadline,
    RegistrationDeadline,
    ActivationDeadline,
    RoomActionDeadline,
    MessageBranch,
    BranchCount
};

/// The branch a pass takes: the first ready one, looking from `start` onwards and wrapping.
std::optional<int> choose_branch(const std::array<bool, BranchCount>& ready, int start);
/// Whether a keep-alive tick at `now` finds the server silent for too long.
bool silence_exceeded(time_point last_traffic, time_point now);
/// White space (as Unicode defines it) removed from both ends.
std::string trim_text(std::string_view text);

class SessionTask {
public:
    SessionTask(std::unique_ptr<CockatriceTransport> transport, ServerSummary server, SessionParts parts,
                RequestReceiver requests, std::shared_ptr<SessionControl> control, SessionEnvironment environment);

    net::awaitable<void> run();

private:
    using Handled = std::optional<Ending>;  // an ending, or nothing when the session goes on

    // The loop and its events.
    net::awaitable<Ending> serve();
    std::array<bool, BranchCount> ready_branches(time_point now) const;
    std::optional<time_point> earliest_deadline() const;
    net::awaitable<Handled> take_branch(int branch, time_point now);
    net::awaitable<Handled> on_request(SessionRequest request);
    net::awaitable<Handled> on_tick(time_point now);
    void on_deadline(int branch, time_point now);
    net::awaitable<Handled> on_message(const ServerMessage& message);
    net::awaitable<Handled> on_response(const Response& response);
    net::awaitable<void> pump_messages();
    net::awaitable<void> stop_pump();
    net::awaitable<void> finish(Ending ending);

    // Sending: the command goes out with a deadline; the result is the error text on failure.
    net::awaitable<std::expected<void, CockatriceError>> send(CommandContainer& container);
    int random_branch();
    std::string new_client_id();
    time_point now() const { return environment_.clock->now(); }

    // Identity requests and responses.
    net::awaitable<Handled> on_login(request::Login request);
    net::awaitable<Handled> on_register(request::Register request);
    net::awaitable<Handled> on_activate(request::Activate request);
    net::awaitable<Handled> on_salt_response(const Response& response, std::uint64_t id);
    void on_login_response(const Response& response, std::uint64_t id);
    void on_register_response(const Response& response, std::uint64_t id);
    void on_activate_response(const Response& response, std::uint64_t id);

    // Rooms, chat and games.
    net::awaitable<Handled> on_list_rooms(request::ListRooms request);
    net::awaitable<Handled> on_join_room(request::JoinRoom request);
    net::awaitable<Handled> on_leave_room(request::LeaveRoom request);
    net::awaitable<Handled> on_room_message(request::SendRoomMessage request);
    net::awaitable<Handled> on_join_game(request::JoinGame request);
    void on_list_rooms_response(const Response& response, std::uint64_t id);
    void on_join_room_response(const Response& response, std::uint64_t id);
    void on_leave_room_response(const Response& response, std::uint64_t id);
    void on_room_say_response(const Response& response, std::uint64_t id);
    void on_join_game_response(const Response& response, std::uint64_t id);
    void on_list_rooms_event(const EventListRooms& event);
    void on_game_joined_event(const EventGameJoined& event);
    void on_room_event(const RoomEvent& event);

    // Publications; a session that a newer connect replaced publishes nothing.
    [[nodiscard]] bool may_publish() const { return !control_->superseded(); }
    void publish(std::string_view phase, std::optional<std::string> error, std::optional<ServerSummary> server,
                 std::optional<AuthenticatedUser> user);
    void publish_failure(std::string text);
    void replace_live_room(std::optional<RoomSession> room);

    bool any_room_action() const { return room_join_ || room_leave_ || room_message_ || game_join_; }
    bool any_identity() const { return login_ || registration_ || activation_; }
    void answer_all(bool cancelled);
    void release_slots();

    std::unique_ptr<CockatriceTransport> transport_;
    ServerSummary server_;
    SessionParts parts_;
    RequestReceiver requests_;
    std::shared_ptr<SessionControl> control_;
    SessionEnvironment environment_;
    std::shared_ptr<Signal> wake_;
    std::unique_ptr<SessionAlarm> alarm_;  // wakes the loop at the next tick or deadline

    time_point next_tick_{};
    time_point last_traffic_{};
    CommandTracker tracker_;

    std::optional<PendingLogin> login_;
    std::optional<PendingRegistration> registration_;
    std::optional<PendingActivation> activation_;
    std::optional<PendingRoomList> room_list_;
    std::optional<PendingRoomJoin> room_join_;
    std::optional<PendingRoomLeave> room_leave_;
    std::optional<PendingRoomMessage> room_message_;
    std::optional<PendingGameJoin> game_join_;

    // The message reader: one message read ahead at most, handed over through `inbox_`.
    std::optional<std::expected<ServerMessage, CockatriceError>> inbox_;
    std::shared_ptr<Signal> inbox_room_;
    net::cancellation_signal pump_cancel_;
    bool pump_running_ = false;
    std::shared_ptr<Signal> pump_done_;
};

}  // namespace quillmere::cockatrice::connection::detail
