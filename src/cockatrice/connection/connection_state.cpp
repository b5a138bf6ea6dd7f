#include "cockatrice/connection/connection_state.hpp"

#include <mutex>

namespace quillmere::cockatrice::connection {

std::shared_ptr<StatusCell> new_status() { return std::make_shared<StatusCell>(); }
std::shared_ptr<SessionSlot> new_session_slot() { return std::make_shared<SessionSlot>(); }
std::shared_ptr<LiveRoomCell> new_live_state() { return std::make_shared<LiveRoomCell>(); }

void publish_status(StatusCell& status, std::string_view phase, std::optional<std::string> last_error,
                    std::optional<ServerSummary> last_server, std::optional<AuthenticatedUser> user) {
    // Build the new record before taking the lock, so the lock covers only the swap.
    ConnectionStatus next{std::string(phase), std::move(last_error), std::move(last_server), std::move(user)};
    {
        std::unique_lock lock(status.lock);
        std::swap(status.value, next);
    }
    // `next` (the old record) is released outside the lock.
}

std::optional<ServerSummary> current_last_server(const StatusCell& status) {
    std::shared_lock lock(status.lock);
    return status.value.lastServer;
}

void publish_error(StatusCell& status, std::string text) {
    auto server = current_last_server(status);
    publish_status(status, phase::error, std::move(text), std::move(server), std::nullopt);
}

namespace {

std::shared_ptr<const ChatLines> empty_chat() { return std::make_shared<const ChatLines>(); }

}  // namespace

LiveRoomSnapshot LiveRoomView::snapshot() const {
    LiveRoomSnapshot copy;
    if (session) copy.session = *session;
    copy.messages.reserve(messages->size());
    for (const auto& line : *messages) copy.messages.push_back(*line);
    return copy;
}

LiveRoomCell::LiveRoomCell() : current_(std::make_shared<const LiveRoomView>(LiveRoomView{nullptr, empty_chat()})) {}

std::shared_ptr<const LiveRoomView> LiveRoomCell::view() const {
    std::lock_guard lock(swap_lock_);
    return current_;
}

void set_live_room(LiveRoomCell& live_room, std::optional<RoomSession> room) {
    // Built before the write lock is taken; the lock then covers only the swap.
    LiveRoomView next{room ? std::make_shared<const RoomSession>(std::move(*room)) : nullptr, empty_chat()};
    live_room.update([&](const LiveRoomView&) { return std::optional<LiveRoomView>(std::move(next)); });
}

ConnectionStatus read_connection_status(const CockatriceConnectionState& state) {
    std::shared_lock lock(state.status->lock);
    return state.status->value;
}

std::shared_ptr<const LiveRoomView> live_room_view(const CockatriceConnectionState& state) { return state.live_room->view(); }

LiveRoomSnapshot read_live_room(const CockatriceConnectionState& state) {
    // The copy is made from the held view, with no lock: the view never changes.
    return live_room_view(state)->snapshot();
}

net::awaitable<std::expected<RequestSender, CockatriceError>> session_sender(const CockatriceConnectionState& state) {
    auto guard = co_await state.session->lock.lock();
    if (!state.session->handle) co_return std::unexpected(CockatriceError(CockatriceError::NoSession{}));
    co_return state.session->handle->sender;
}

}  // namespace quillmere::cockatrice::connection
