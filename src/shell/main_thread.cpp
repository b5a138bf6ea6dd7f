#include "shell/main_thread.hpp"

#include "shell/fatal.hpp"
#include "runtime/runtime.hpp"

#include <glib.h>

#include <boost/asio/post.hpp>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace quillmere::shell {
namespace {

std::atomic<std::thread::id> main_thread_id{};

gboolean run_once(gpointer data) {
    auto* fn = static_cast<std::move_only_function<void()>*>(data);
    at_c_boundary([&] { (*fn)(); });
    return G_SOURCE_REMOVE;
}

void free_closure(gpointer data) { delete static_cast<std::move_only_function<void()>*>(data); }

// The queue behind post_to_main_now: closures that the main loop runs, through a source of its own,
// whenever the queue is not empty. It lives as long as the process.
struct MainQueue {
    std::mutex lock;
    std::vector<std::move_only_function<void()>> waiting;
    std::vector<std::move_only_function<void()>> running;  // touched by the main thread only
    std::atomic<bool> pending{false};
};

struct MainQueueSource {
    GSource source;  // first: GLib hands the source back as this struct
    MainQueue* queue;
};

MainQueue& queue_of(GSource* source) { return *reinterpret_cast<MainQueueSource*>(source)->queue; }

gboolean queue_prepare(GSource* source, gint* timeout) {
    *timeout = -1;
    return queue_of(source).pending.load(std::memory_order_acquire);
}

gboolean queue_check(GSource* source) { return queue_of(source).pending.load(std::memory_order_acquire); }

gboolean queue_dispatch(GSource* source, GSourceFunc, gpointer) {
    MainQueue& queue = queue_of(source);
    {
        std::lock_guard guard(queue.lock);
        queue.pending.store(false, std::memory_order_relaxed);
        std::swap(queue.waiting, queue.running);
    }
    for (auto& fn : queue.running) at_c_boundary([&] { fn(); });
    queue.running.clear();  // keeps its capacity for the next round
    return G_SOURCE_CONTINUE;
}

GSourceFuncs queue_funcs = {queue_prepare, queue_check, queue_dispatch, nullptr, nullptr, nullptr};

MainQueue& main_queue() {
    static MainQueue* const queue = [] {
        auto* made = new MainQueue();  // never destroyed: the source is never removed
        GSource* source = g_source_new(&queue_funcs, sizeof(MainQueueSource));
        reinterpret_cast<MainQueueSource*>(source)->queue = made;
        g_source_set_priority(source, G_PRIORITY_HIGH);
        g_source_set_name(source, "quillmere main queue");
        g_source_attach(source, nullptr);
        g_source_unref(source);  // the default context holds it
        return made;
    }();
    return *queue;
}

}  // namespace

void post_to_main(std::move_only_function<void()> fn) {
    g_idle_add_full(G_PRIORITY_DEFAULT, run_once, new std::move_only_function<void()>(std::move(fn)), free_closure);
}

void post_to_main_now(std::move_only_function<void()> fn) {
    MainQueue& queue = main_queue();
    bool was_pending;
    {
        std::lock_guard guard(queue.lock);
        queue.waiting.push_back(std::move(fn));
        was_pending = queue.pending.exchange(true, std::memory_order_release);
    }
    // Only the post that makes the queue non-empty wakes the loop; later ones ride on that wake-up.
    if (!was_pending) g_main_context_wakeup(nullptr);
}

void spawn_task(std::move_only_function<void()> fn) {
    boost::asio::post(quillmere::runtime(), [fn = std::move(fn)]() mutable noexcept {
        try {
            fn();
        } catch (...) {
            fatal_exception(std::current_exception(), "fatal error in a runtime task");
        }
    });
}

void mark_main_thread() noexcept { main_thread_id = std::this_thread::get_id(); }

bool on_main_thread() noexcept { return main_thread_id.load() == std::this_thread::get_id(); }

}  // namespace quillmere::shell
