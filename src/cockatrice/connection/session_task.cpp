/*
 * Runs one connected session as a single loop that chooses among ready branches: queued requests,
 * keep-alive ticks, per-request deadlines and server messages, starting each pass at a random
 * branch. A separate pump coroutine reads server messages into a one-message inbox; the pump, the
 * request queue and the alarm all notify the same wake_ signal that the loop sleeps on. Each
 * accepted request sits in its slot until a response matched through tracker_ by command id, or a
 * deadline, answers it. serve returns an Ending, and finish answers, publishes and closes
 * according to its kind before releasing the slots, the queue, the alarm and the transport.
 * start_session_task spawns the loop and marks the control ended once the task object is gone.
 */
#include "cockatrice/connection/session_task.hpp"

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/co_spawn.hpp>

#include "cockatrice/connection/password_hash.hpp"
#include "cockatrice/connection/session_commands.hpp"
#include "cockatrice/connection/session_task_impl.hpp"

namespace quillmere::cockatrice::connection {

namespace detail {

namespace {

// Sent by on_deadline when a slot's start time plus identity_deadline (15 s) or room_deadline (10
// s) has passed.
constexpr std::string_view login_timeout = "Login timed out after 15 seconds without a response.";
constexpr std::string_view room_list_timeout = "Room loading timed out after 10 seconds.";
constexpr std::string_view registration_timeout = "Registration timed out after 15 seconds.";
constexpr std::string_view activation_timeout = "Activation timed out after 15 seconds.";
constexpr std::string_view room_join_timeout = "Joining the room timed out after 10 seconds.";
constexpr std::string_view room_leave_timeout = "Leaving the room timed out after 10 seconds.";
constexpr std::string_view room_message_timeout = "Sending the room message timed out after 10 seconds.";
constexpr std::string_view game_join_timeout = "Joining the game timed out after 10 seconds.";

// Published by finish for a Silence ending, which on_tick returns once more than longest_silence
// whole seconds have passed without traffic.
constexpr std::string_view silence_text = "server timed out after 45 seconds without traffic";

// Per slot, in the order the endings answer them: the cancellation text and the silence text.
struct EndingTexts {
    std::string_view cancelled;
    std::string_view stopped;
};
// answer_all picks the cancelled text for a Disconnect ending and the stopped text for a Silence
// ending.
constexpr EndingTexts login_ending{"Login cancelled: session disconnected.",
                                   "Login failed because the server stopped responding."};
constexpr EndingTexts room_list_ending{"Room loading cancelled: session disconnected.",
                                       "Room loading failed because the server stopped responding."};
constexpr EndingTexts registration_ending{"Registration cancelled: session disconnected.",
                                          "Registration failed because the server stopped responding."};
constexpr EndingTexts activation_ending{"Activation cancelled: session disconnected.",
                                        "Activation failed because the server stopped responding."};
constexpr EndingTexts room_join_ending{"Joining the room was cancelled.",
                                       "Joining the room failed because the server stopped responding."};
constexpr EndingTexts room_leave_ending{"Leaving the room was cancelled.",
                                        "Leaving the room failed because the server stopped responding."};
constexpr EndingTexts room_message_ending{"Sending the room message was cancelled.",
                                          "Sending the room message failed because the server stopped responding."};
constexpr EndingTexts game_join_ending{"Joining the game was cancelled.",
                                       "Joining the game failed because the server stopped responding."};

// Answers a slot's request with a failure text and empties the slot.
template <typename Slot>
void fail_slot(std::optional<Slot>& slot, std::string_view text) {
    // An empty slot is skipped, so callers may fail every slot without first checking which ones
    // are occupied.
    if (!slot) return;
    // The reply is moved out and the slot emptied before the failure is sent, so the slot is
    // already free when the caller hears the answer.
    auto reply = std::move(slot->reply);
    slot.reset();
    reply.send(std::unexpected(std::string(text)));
}

}  // namespace

// Checks each branch once, starting at start and wrapping; start must not be negative, since %
// keeps a negative sign. If BranchCount were 4, with start 3 and only branch 1 ready, it checks 3,
// 0, 1 and returns 1.
std::optional<int> choose_branch(const std::array<bool, BranchCount>& ready, int start) {
    for (int step = 0; step < BranchCount; ++step) {
        const int branch = (start + step) % BranchCount;
        if (ready[static_cast<std::size_t>(branch)]) return branch;
    }
    return std::nullopt;
}

// duration_cast truncates, so 44.9 s since the last traffic counts as 44 and does not exceed
// longest_silence, while 45.0 s counts as 45 and does.
bool silence_exceeded(time_point last_traffic, time_point now) {
    const auto whole_seconds = std::chrono::duration_cast<std::chrono::seconds>(now - last_traffic);
    return whole_seconds > longest_silence;
}

// alarm_ is built from wake_ and the other members from transport_, so those members must be
// declared before the ones that use them. Every signal runs on the transport's executor.
SessionTask::SessionTask(std::unique_ptr<CockatriceTransport> transport, ServerSummary server, SessionParts parts,
                         RequestReceiver requests, std::shared_ptr<SessionControl> control, SessionEnvironment environment)
    : transport_(std::move(transport)),
      server_(std::move(server)),
      parts_(std::move(parts)),
      requests_(std::move(requests)),
      control_(std::move(control)),
      environment_(std::move(environment)),
      wake_(std::make_shared<Signal>(transport_->get_executor())),
      alarm_(environment_.clock->make_alarm(transport_->get_executor(), wake_)),
      inbox_room_(std::make_shared<Signal>(transport_->get_executor())),
      pump_done_(std::make_shared<Signal>(transport_->get_executor())) {
    // Reassigned here so that command ids start at the environment's first_command_id.
    tracker_ = CommandTracker(environment_.first_command_id);
}

net::awaitable<void> SessionTask::run() {
    // The keep-alive's first tick is due at once and taken here, so the first ping goes out one
    // period after the start.
    const time_point start = now();
    // With a 15 s period and a start at t, the first ping is sent at t+15 s.
    next_tick_ = start + keep_alive_period;
    last_traffic_ = start;
    // A request arriving in the queue notifies wake_, so the loop's single wait also covers the
    // queue.
    requests_.set_waiter(wake_);

    // Set before the spawn, so a stop_pump that runs before the pump first resumes still emits the
    // cancellation and waits for it.
    pump_running_ = true;
    // The completion handler runs however the pump ends, including on cancellation, clearing the
    // flag and waking stop_pump.
    net::co_spawn(transport_->get_executor(), pump_messages(),
                  net::bind_cancellation_slot(pump_cancel_.slot(), [this](std::exception_ptr) {
                      pump_running_ = false;
                      pump_done_->notify();
                  }));

    std::optional<Ending> ending;
    try {
        ending = co_await serve();
    } catch (const std::exception&) {
        // Nothing escapes the task: an unexpected failure ends it like a dropped connection,
        // without answers (the callers learn that the session closed) and without publishing.
    }
    if (ending) {
        co_await finish(std::move(*ending));
    } else {
        // Even without an Ending, the pump is stopped before the transport is released, so no read
        // is left running on a destroyed transport.
        co_await stop_pump();
        release_slots();
        requests_.close();
        alarm_.reset();
        transport_.reset();
    }
}

net::awaitable<void> SessionTask::pump_messages() {
    for (;;) {
        auto message = co_await read_server_message(*transport_);
        // A cancelled pump returns before writing inbox_ or notifying wake_, so it leaves nothing
        // behind for a task that is shutting down.
        if ((co_await net::this_coro::cancellation_state).cancelled() != net::cancellation_type::none) co_return;
        const bool failed = !message.has_value();
        // A failed read is also delivered through inbox_; take_branch turns it into a ReadFailure
        // ending, and the pump stops reading.
        inbox_ = std::move(message);
        wake_->notify();
        if (failed) co_return;
        // The inbox holds at most one message: the next read starts only after take_branch has
        // emptied inbox_ and notified inbox_room_.
        while (inbox_) {
            co_await inbox_room_->wait();
            if ((co_await net::this_coro::cancellation_state).cancelled() != net::cancellation_type::none) co_return;
        }
    }
}

net::awaitable<void> SessionTask::stop_pump() {
    // A wake-up of pump_done_ does not by itself mean the pump has ended, so the flag is checked
    // again after every wait.
    if (pump_running_) pump_cancel_.emit(net::cancellation_type::terminal);
    while (pump_running_) co_await pump_done_->wait();
}

// At most one room-action slot feeds RoomActionDeadline, taken in the order join room, leave room,
// message, join game; on_request refuses a new room action while any_room_action() holds.
std::array<bool, BranchCount> SessionTask::ready_branches(time_point now) const {
    std::array<bool, BranchCount> ready{};
    ready[RequestBranch] = requests_.ready();
    ready[TickBranch] = now >= next_tick_;
    ready[LoginDeadline] = login_ && now >= login_->started + identity_deadline;
    ready[RoomListDeadline] = room_list_ && now >= room_list_->started + room_deadline;
    ready[RegistrationDeadline] = registration_ && now >= registration_->started + identity_deadline;
    ready[ActivationDeadline] = activation_ && now >= activation_->started + identity_deadline;
    if (room_join_)
        ready[RoomActionDeadline] = now >= room_join_->started + room_deadline;
    else if (room_leave_)
        ready[RoomActionDeadline] = now >= room_leave_->started + room_deadline;
    else if (room_message_)
        ready[RoomActionDeadline] = now >= room_message_->started + room_deadline;
    else if (game_join_)
        ready[RoomActionDeadline] = now >= game_join_->started + room_deadline;
    ready[MessageBranch] = inbox_.has_value();
    return ready;
}

// Mirrors the deadline rules of ready_branches; if the two diverge, the alarm can wake the loop
// too late for a deadline or leave a due branch unserved.
std::optional<time_point> SessionTask::earliest_deadline() const {
    std::optional<time_point> earliest;
    auto consider = [&](time_point at) {
        if (!earliest || at < *earliest) earliest = at;
    };
    if (login_) consider(login_->started + identity_deadline);
    if (room_list_) consider(room_list_->started + room_deadline);
    if (registration_) consider(registration_->started + identity_deadline);
    if (activation_) consider(activation_->started + identity_deadline);
    if (room_join_)
        consider(room_join_->started + room_deadline);
    else if (room_leave_)
        consider(room_leave_->started + room_deadline);
    else if (room_message_)
        consider(room_message_->started + room_deadline);
    else if (game_join_)
        consider(game_join_->started + room_deadline);
    return earliest;
}

// A random starting branch keeps a busy branch, such as a stream of server messages, from always
// being served ahead of ticks or deadlines.
int SessionTask::random_branch() {
    std::array<std::uint8_t, 1> byte{};
    environment_.random->fill(byte);
    return byte[0] % BranchCount;
}

// The id comes from random bytes formed into a version 4 UUID.
std::string SessionTask::new_client_id() {
    UuidBytes bytes{};
    environment_.random->fill(bytes);
    return client_id_from_uuid(make_uuid_v4(bytes));
}

net::awaitable<Ending> SessionTask::serve() {
    for (;;) {
        const time_point current = now();
        // Only one branch is taken per pass; the next pass reads the clock again and checks every
        // branch afresh.
        if (auto branch = choose_branch(ready_branches(current), random_branch())) {
            if (auto ending = co_await take_branch(*branch, current)) co_return std::move(*ending);
            continue;
        }
        // Nothing is ready: sleep until the alarm (next tick or deadline), a request or a message
        // wakes the loop. A wake-up only starts the next pass, which looks at everything; one
        // signal serves all three, so no wait is ever raced against another and abandoned.
        time_point wake_at = next_tick_;
        // The alarm is set to the earlier of the next tick and the nearest request deadline; with
        // a tick due at t+15 s and a login started at t+5 s, it wakes at t+15 s, which is also
        // when the login deadline falls.
        if (auto deadline = earliest_deadline(); deadline && *deadline < wake_at) wake_at = *deadline;
        alarm_->set(wake_at);
        co_await wake_->wait();
    }
}

net::awaitable<SessionTask::Handled> SessionTask::take_branch(int branch, time_point current) {
    if (branch == RequestBranch) {
        std::optional<SessionRequest> request = requests_.try_receive();
        // Every sender gone counts as a disconnect request.
        if (!request) co_return Ending{Ending::Kind::Disconnect, {}};
        co_return co_await on_request(std::move(*request));
    }
    if (branch == TickBranch) co_return co_await on_tick(current);
    if (branch == MessageBranch) {
        // Emptying inbox_ and notifying inbox_room_ before handling the message lets the pump
        // start its next read at once.
        std::expected<ServerMessage, CockatriceError> message = std::move(*inbox_);
        inbox_.reset();
        inbox_room_->notify();
        if (!message) co_return Ending{Ending::Kind::ReadFailure, message.error().text()};
        co_return co_await on_message(*message);
    }
    // Every other branch is a deadline; it answers a slot and never ends the session.
    on_deadline(branch, current);
    co_return std::nullopt;
}

net::awaitable<SessionTask::Handled> SessionTask::on_request(SessionRequest request) {
    constexpr std::string_view identity_busy = "Another identity request is already in progress.";
    constexpr std::string_view room_list_busy = "A room-list request is already in progress.";
    constexpr std::string_view room_action_busy = "Another room action is already in progress.";

    // A refused request is answered here; a password it carries is wiped as the request is released.
    auto refuse = [](auto& item, std::string_view text) -> Handled {
        item.reply.send(std::unexpected(std::string(text)));
        return std::nullopt;
    };
    if (std::holds_alternative<request::Disconnect>(request)) co_return Ending{Ending::Kind::Disconnect, {}};
    if (auto* item = std::get_if<request::Login>(&request)) {
        // Login, registration and activation share one busy check, so at most one identity request
        // is in flight.
        if (any_identity()) co_return refuse(*item, identity_busy);
        co_return co_await on_login(std::move(*item));
    }
    if (auto* item = std::get_if<request::Register>(&request)) {
        if (any_identity()) co_return refuse(*item, identity_busy);
        co_return co_await on_register(std::move(*item));
    }
    if (auto* item = std::get_if<request::Activate>(&request)) {
        if (any_identity()) co_return refuse(*item, identity_busy);
        co_return co_await on_activate(std::move(*item));
    }
    if (auto* item = std::get_if<request::ListRooms>(&request)) {
        if (room_list_) co_return refuse(*item, room_list_busy);
        co_return co_await on_list_rooms(std::move(*item));
    }
    // Only room actions are left at this point, so whichever one arrived while another is pending
    // is refused; the constraint skips alternatives that have no reply.
    if (any_room_action()) {
        std::visit(
            [&](auto& item) {
                if constexpr (requires { item.reply; }) refuse(item, room_action_busy);
            },
            request);
        co_return std::nullopt;
    }
    if (auto* item = std::get_if<request::JoinRoom>(&request)) co_return co_await on_join_room(std::move(*item));
    if (auto* item = std::get_if<request::LeaveRoom>(&request)) co_return co_await on_leave_room(std::move(*item));
    if (auto* item = std::get_if<request::SendRoomMessage>(&request)) co_return co_await on_room_message(std::move(*item));
    // JoinGame is the only alternative left after the checks above.
    co_return co_await on_join_game(std::move(std::get<request::JoinGame>(request)));
}

net::awaitable<SessionTask::Handled> SessionTask::on_tick(time_point current) {
    // Overdue ticks follow one another, one per pass.
    next_tick_ += keep_alive_period;
    // Silence is checked before pinging: with the last traffic at t, the tick at t+30 s pings (30
    // is not over 44), but the tick at t+45 s ends the session.
    if (silence_exceeded(last_traffic_, current)) co_return Ending{Ending::Kind::Silence, {}};
    auto ping = build_ping_command(tracker_);
    auto sent = co_await send(ping);
    if (!sent) co_return Ending{Ending::Kind::PingSendFailure, sent.error().text()};
    co_return std::nullopt;
}

void SessionTask::on_deadline(int branch, time_point) {
    switch (branch) {
    case LoginDeadline:
        fail_slot(login_, login_timeout);  // the slot's password is wiped as it is released
        break;
    case RoomListDeadline: fail_slot(room_list_, room_list_timeout); break;
    case RegistrationDeadline: fail_slot(registration_, registration_timeout); break;
    case ActivationDeadline: fail_slot(activation_, activation_timeout); break;
    // All four room-action slots are failed, but fail_slot skips the empty ones, so only the
    // pending action is answered.
    case RoomActionDeadline:
        fail_slot(room_join_, room_join_timeout);
        fail_slot(room_leave_, room_leave_timeout);
        fail_slot(room_message_, room_message_timeout);
        fail_slot(game_join_, game_join_timeout);
        break;
    default: break;
    }
}

net::awaitable<SessionTask::Handled> SessionTask::on_message(const ServerMessage& message) {
    // Any message, a ping answer included, restarts the silence count used by on_tick.
    last_traffic_ = now();
    if (message.session_event) {
        if (message.session_event->list_rooms) on_list_rooms_event(*message.session_event->list_rooms);
        if (message.session_event->game_joined) on_game_joined_event(*message.session_event->game_joined);
    }
    if (message.room_event) on_room_event(*message.room_event);
    if (message.response) co_return co_await on_response(*message.response);
    co_return std::nullopt;
}

net::awaitable<SessionTask::Handled> SessionTask::on_response(const Response& response) {
    // A response without a command id, or one whose id the tracker does not resolve, is ignored.
    if (!response.cmd_id) co_return std::nullopt;
    const std::uint64_t id = *response.cmd_id;
    const auto kind = tracker_.resolve(id);
    if (!kind) co_return std::nullopt;
    // Only the salt response is handled as a coroutine, so it can await further work such as a
    // send; the others complete synchronously.
    if (*kind == PendingCommandKind::PasswordSalt) co_return co_await on_salt_response(response, id);
    switch (*kind) {
    case PendingCommandKind::Login: on_login_response(response, id); break;
    case PendingCommandKind::Register: on_register_response(response, id); break;
    case PendingCommandKind::Activate: on_activate_response(response, id); break;
    case PendingCommandKind::ListRooms: on_list_rooms_response(response, id); break;
    case PendingCommandKind::JoinRoom: on_join_room_response(response, id); break;
    case PendingCommandKind::LeaveRoom: on_leave_room_response(response, id); break;
    case PendingCommandKind::RoomSay: on_room_say_response(response, id); break;
    case PendingCommandKind::JoinGame: on_join_game_response(response, id); break;
    case PendingCommandKind::Ping:  // answers nothing; only its arrival counts as traffic
    case PendingCommandKind::PasswordSalt: break;
    }
    co_return std::nullopt;
}

net::awaitable<std::expected<void, CockatriceError>> SessionTask::send(CommandContainer& container) {
    // A peer that stops reading must not hold the session: the send has a deadline of its own.
    const auto deadline = now() + environment_.send_time_limit;
    auto result = co_await send_command_container(*transport_, container, deadline);
    // Secrets in the container are wiped whether or not the send succeeded.
    wipe_container_secrets(container);
    co_return result;
}

void SessionTask::publish(std::string_view phase, std::optional<std::string> error, std::optional<ServerSummary> server,
                          std::optional<AuthenticatedUser> user) {
    // These three helpers go through may_publish, so nothing is published while it returns false.
    if (may_publish()) publish_status(*parts_.status, phase, std::move(error), std::move(server), std::move(user));
}

void SessionTask::publish_failure(std::string text) {
    if (may_publish()) publish_error(*parts_.status, std::move(text));
}

void SessionTask::replace_live_room(std::optional<RoomSession> room) {
    if (may_publish()) set_live_room(*parts_.live_room, std::move(room));
}

void SessionTask::answer_all(bool cancelled) {
    auto text = [cancelled](const EndingTexts& texts) { return cancelled ? texts.cancelled : texts.stopped; };
    fail_slot(login_, text(login_ending));
    fail_slot(room_list_, text(room_list_ending));
    fail_slot(registration_, text(registration_ending));
    fail_slot(activation_, text(activation_ending));
    fail_slot(room_join_, text(room_join_ending));
    fail_slot(room_leave_, text(room_leave_ending));
    fail_slot(room_message_, text(room_message_ending));
    fail_slot(game_join_, text(game_join_ending));
}

void SessionTask::release_slots() {
    // Unanswered replies tell their callers the session closed; a held password is wiped.
    login_.reset();
    registration_.reset();
    activation_.reset();
    room_list_.reset();
    room_join_.reset();
    room_leave_.reset();
    room_message_.reset();
    game_join_.reset();
}

net::awaitable<void> SessionTask::finish(Ending ending) {
    // The pump is stopped first, so no read runs while the transport is being closed or released.
    co_await stop_pump();
    using Kind = Ending::Kind;
    if (ending.kind == Kind::Disconnect) {
        answer_all(true);
        co_await close_transport(*transport_);
        // Going offline keeps the last server in the status.
        if (may_publish()) publish(phase::offline, std::nullopt, current_last_server(*parts_.status), std::nullopt);
    } else if (ending.kind == Kind::Silence) {
        // Pending requests get the stopped texts, and the silence text is published before the
        // transport is closed.
        answer_all(false);
        publish_failure(std::string(silence_text));
        co_await close_transport(*transport_);
    } else if (ending.kind == Kind::ReadFailure) {
        // Each pending request gets the read error's own text; the transport is not closed, since
        // its read has already failed.
        fail_slot(login_, ending.text);
        fail_slot(room_list_, ending.text);
        fail_slot(registration_, ending.text);
        fail_slot(activation_, ending.text);
        fail_slot(room_join_, ending.text);
        fail_slot(room_leave_, ending.text);
        fail_slot(room_message_, ending.text);
        fail_slot(game_join_, ending.text);
        publish_failure(ending.text);
    } else if (ending.kind == Kind::RequestSendFailure) {
        // The failed request was answered where it failed; the others go unanswered.
        publish_failure(ending.text);
        co_await close_transport(*transport_);
    } else {
        publish_failure(ending.text);  // a failed ping: no answers, no close
    }
    // Every ending shares this tail: closing the queue refuses further requests, and the alarm is
    // dropped before the transport it was built from.
    release_slots();
    requests_.close();
    alarm_.reset();
    transport_.reset();
}

}  // namespace detail

namespace {

net::awaitable<void> run_session_task(std::unique_ptr<detail::SessionTask> task, std::shared_ptr<SessionControl> control) {
    co_await task->run();
    // The task is destroyed before mark_ended, so ended() only becomes true after the transport
    // and slots have been released.
    task.reset();
    control->mark_ended();
}

}  // namespace

std::shared_ptr<SessionControl> start_session_task(std::unique_ptr<CockatriceTransport> transport, ServerSummary server,
                                                   SessionParts parts, RequestReceiver requests, SessionEnvironment environment) {
    auto control = std::make_shared<SessionControl>();
    auto executor = transport->get_executor();
    auto task = std::make_unique<detail::SessionTask>(std::move(transport), std::move(server), std::move(parts),
                                                      std::move(requests), control, std::move(environment));
    // The handler also marks the control ended if the coroutine throws; on a normal end it sets
    // ended_ a second time, which leaves the same state.
    net::co_spawn(executor, run_session_task(std::move(task), control), [control](std::exception_ptr) { control->mark_ended(); });
    return control;
}

}  // namespace quillmere::cockatrice::connection
