#include "cockatrice/connection/connection_state.hpp"

#include <boost/asio/execution/context.hpp>
#include <boost/asio/execution_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/query.hpp>
#include <boost/asio/steady_timer.hpp>

#include <functional>
#include <mutex>
#include <utility>

#include "runtime/runtime.hpp"

namespace quillmere::cockatrice::connection {

std::shared_ptr<StatusCell> new_status() { return std::make_shared<StatusCell>(); }
std::shared_ptr<SessionSlot> new_session_slot() { return std::make_shared<SessionSlot>(); }
std::shared_ptr<LiveRoomCell> new_live_state() { return std::make_shared<LiveRoomCell>(); }
std::shared_ptr<LiveRoomCell> new_live_state(boost::asio::any_io_executor reclaim, LiveRoomCell::Clock now) {
    return std::make_shared<LiveRoomCell>(std::move(reclaim), std::move(now));
}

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

std::size_t chat_line_bytes(const ChatEntry& line) noexcept {
    return sizeof(ChatEntry) + line.author.size() + line.message.size() + line.kind.size();
}

RoomSession PublishedRoom::record() const {
    RoomSession copy;
    copy.room = *room;
    copy.users = users.to_vector();
    copy.games = *games;
    return copy;
}

LiveRoomSnapshot LiveRoomView::snapshot() const {
    LiveRoomSnapshot copy;
    if (session) copy.session = session->record();
    copy.messages.reserve(messages->size());
    for (const auto& line : *messages) copy.messages.push_back(*line);
    return copy;
}

std::size_t game_bytes(const GameSummary& game) noexcept {
    return sizeof(GameSummary) + game.description.size() + game.creatorName.size() +
           game.gameTypeIds.size() * sizeof(std::int32_t);
}

std::size_t LiveRoomView::kept_bytes() const noexcept {
    std::size_t bytes = chat_bytes;
    if (session) {
        bytes += session->users.bytes() + sizeof(RoomSummary);
        for (const auto& game : *session->games) bytes += game_bytes(game);
    }
    return bytes;
}

// Whether an execution context still takes work: told by the context when it shuts down, before it
// is destroyed. Whoever gives it a sweep holds the lock while it does.
struct ReclaimContextOpen {
    std::mutex lock;
    bool open = true;
};

class ReclaimContextWatch final : public boost::asio::execution_context::service {
public:
    static inline boost::asio::execution_context::id id;

    explicit ReclaimContextWatch(boost::asio::execution_context& context)
        : boost::asio::execution_context::service(context), open_(std::make_shared<ReclaimContextOpen>()) {}
    std::shared_ptr<ReclaimContextOpen> open() const { return open_; }

private:
    void shutdown() override {
        std::lock_guard lock(open_->lock);
        open_->open = false;
    }

    std::shared_ptr<ReclaimContextOpen> open_;
};

/// The views that readers let go of last, waiting for the sweep that frees them.
struct LiveRoomCell::Reclaim {
    std::optional<boost::asio::any_io_executor> executor;  // the runtime when none was given
    std::shared_ptr<ReclaimContextOpen> executor_open;  // of the given executor's context (the runtime's never ends)
    LiveRoomCell::Clock now;
    std::mutex lock;
    std::vector<const LiveRoomView*> views;
    bool sweep_due = false;  // a sweep (a task, or the writer's timed one) runs after any view handed over now
    std::chrono::steady_clock::time_point due;  // when that sweep should run

    Reclaim() = default;
    Reclaim(const Reclaim&) = delete;
    Reclaim& operator=(const Reclaim&) = delete;
    /// Frees what no sweep will: views handed over to an executor that was stopped before it ran one.
    ~Reclaim();
};

namespace {

namespace net = boost::asio;

std::shared_ptr<const ChatLines> empty_chat() { return std::make_shared<const ChatLines>(); }

// Set while a thread that may free views lets go of them: a writer, or the task that frees them.
thread_local bool frees_views_here = false;

class FreeingHere {
public:
    FreeingHere() noexcept : was_(std::exchange(frees_views_here, true)) {}
    ~FreeingHere() { frees_views_here = was_; }
    FreeingHere(const FreeingHere&) = delete;
    FreeingHere& operator=(const FreeingHere&) = delete;

private:
    bool was_;
};

void free_handed_views(LiveRoomCell::Reclaim& reclaim) noexcept {
    std::vector<const LiveRoomView*> views;
    {
        std::lock_guard lock(reclaim.lock);
        views.swap(reclaim.views);
        reclaim.sweep_due = false;
    }
    const FreeingHere freeing;
    for (const auto* view : views) delete view;
}

// A sweep as the reclaiming executor holds it. A context that shuts down destroys the work it holds
// without running it: the sweep then frees what waits for it all the same, and is no longer due, so
// that a view handed over afterwards is freed at once rather than waiting for a sweep that never runs.
class Sweep {
public:
    explicit Sweep(std::shared_ptr<LiveRoomCell::Reclaim> reclaim) noexcept : reclaim_(std::move(reclaim)) {}
    Sweep(Sweep&&) noexcept = default;
    Sweep& operator=(Sweep&&) = delete;
    ~Sweep() {
        if (reclaim_) free_handed_views(*reclaim_);
    }

    void operator()() noexcept { free_handed_views(*std::exchange(reclaim_, nullptr)); }

private:
    std::shared_ptr<LiveRoomCell::Reclaim> reclaim_;  // null once run or moved from
};

net::any_io_executor reclaiming_executor(const LiveRoomCell::Reclaim& reclaim) {
    return reclaim.executor ? *reclaim.executor : runtime_executor();
}

// Gives the reclaiming executor work made by `give`, unless its context has shut down; whether it did.
template <class Give>
bool give_sweep(const LiveRoomCell::Reclaim& reclaim, Give&& give) {
    if (!reclaim.executor_open) {
        give(reclaiming_executor(reclaim));
        return true;
    }
    std::lock_guard lock(reclaim.executor_open->lock);
    if (!reclaim.executor_open->open) return false;
    give(*reclaim.executor);
    return true;
}

// The deleter of every published view. On a writer's thread it frees the view; on a reader's it hands
// the view to the next sweep. When none is due (the writer arms one whenever it replaces a view a
// reader holds, so in a run of changes one is) the reader queues one on the reclaiming executor.
struct HandToReclaim {
    std::shared_ptr<LiveRoomCell::Reclaim> reclaim;

    void operator()(const LiveRoomView* view) const noexcept {
        if (frees_views_here) {
            delete view;
            return;
        }
        try {
            bool queue = false;
            {
                std::lock_guard lock(reclaim->lock);
                reclaim->views.push_back(view);
                view = nullptr;
                queue = !std::exchange(reclaim->sweep_due, true);
                if (queue) reclaim->due = reclaim->now();
            }
            // A context that has shut down runs nothing: what waits is freed here.
            if (queue &&
                !give_sweep(*reclaim, [&](const net::any_io_executor& executor) { net::post(executor, Sweep(reclaim)); }))
                free_handed_views(*reclaim);
        } catch (...) {
            // Nothing could be handed over or queued: what waits is freed here, as it must be freed somewhere.
            if (view) {
                const FreeingHere freeing;
                delete view;
            } else {
                free_handed_views(*reclaim);
            }
        }
    }
};

}  // namespace

LiveRoomCell::Reclaim::~Reclaim() {
    const FreeingHere freeing;
    for (const auto* view : views) delete view;
}

LiveRoomCell::LiveRoomCell() : reclaim_(std::make_shared<Reclaim>()), current_(publish(LiveRoomView{nullptr, empty_chat(), 0})) {
    reclaim_->now = [] { return std::chrono::steady_clock::now(); };
}

LiveRoomCell::LiveRoomCell(boost::asio::any_io_executor reclaim, Clock now) : LiveRoomCell() {
    // The context's timers are in place before its watch: services shut down newest first, so the
    // watch closes before the timers go, and the timers' shutdown then destroys every sweep armed
    // while the watch was open, freeing what waited for it. A timer service first made during the
    // shutdown would be passed over, its sweeps neither run nor destroyed.
    { const net::steady_timer timers(reclaim); }
    reclaim_->executor_open = net::use_service<ReclaimContextWatch>(net::query(reclaim, net::execution::context)).open();
    reclaim_->executor = std::move(reclaim);
    if (now) reclaim_->now = std::move(now);
}

LiveRoomCell::~LiveRoomCell() {
    const FreeingHere freeing;
    current_.reset();
}

std::shared_ptr<const LiveRoomView> LiveRoomCell::publish(LiveRoomView view) const {
    return std::shared_ptr<const LiveRoomView>(new const LiveRoomView(std::move(view)), HandToReclaim{reclaim_});
}

void LiveRoomCell::let_go_as_writer(std::shared_ptr<const LiveRoomView> view) const noexcept {
    const FreeingHere freeing;
    // Another holder is a reader, which will let go of the view later: a sweep is armed for it here,
    // so that its hand-over costs the reader no wake-up of another thread. One armed sweep serves
    // every view handed over before it runs.
    if (view.use_count() > 1) arm_sweep();
    view.reset();
    free_overdue();
}

void LiveRoomCell::free_overdue() const noexcept {
    std::vector<const LiveRoomView*> views;
    {
        std::lock_guard lock(reclaim_->lock);
        if (reclaim_->views.empty() || reclaim_->now() < reclaim_->due + reclaim_overdue) return;
        // The sweep stays due: readers go on handing views over without a wake-up, and it frees
        // whatever is left when it runs.
        views.swap(reclaim_->views);
    }
    const FreeingHere freeing;
    for (const auto* view : views) delete view;
}

void LiveRoomCell::arm_sweep() const noexcept {
    {
        std::lock_guard lock(reclaim_->lock);
        if (std::exchange(reclaim_->sweep_due, true)) return;
        reclaim_->due = reclaim_->now() + reclaim_delay;
    }
    try {
        const bool armed = give_sweep(*reclaim_, [&](const net::any_io_executor& executor) {
            auto timer = std::make_shared<net::steady_timer>(executor, reclaim_delay);
            timer->async_wait([timer, sweep = Sweep(reclaim_)](const boost::system::error_code&) mutable noexcept { sweep(); });
        });
        // A context that has shut down runs nothing: the reader that lets go last frees the view.
        if (!armed) free_handed_views(*reclaim_);
    } catch (...) {
        // No sweep could be armed: what was handed over meanwhile is freed here, and readers queue
        // their own sweeps again.
        free_handed_views(*reclaim_);
    }
}

std::shared_ptr<const LiveRoomView> LiveRoomCell::view() const {
    std::lock_guard lock(swap_lock_);
    return current_;
}

void set_live_room(LiveRoomCell& live_room, std::optional<RoomSession> room) {
    // Built before the write lock is taken; the lock then covers only the swap.
    LiveRoomView next{nullptr, empty_chat(), 0};
    if (room) {
        next.session = std::make_shared<const PublishedRoom>(PublishedRoom{
            std::make_shared<const RoomSummary>(std::move(room->room)), UserList::in_server_order(std::move(room->users)),
            std::make_shared<const std::vector<GameSummary>>(std::move(room->games))});
    }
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
