#include "shell/main_thread.hpp"

#include "shell/fatal.hpp"
#include "runtime/runtime.hpp"

#include <glib.h>

#include <boost/asio/post.hpp>

#include <atomic>
#include <thread>

namespace quillmere::shell {
namespace {

std::atomic<std::thread::id> main_thread_id{};

gboolean run_once(gpointer data) {
    auto* fn = static_cast<std::move_only_function<void()>*>(data);
    at_c_boundary([&] { (*fn)(); });
    return G_SOURCE_REMOVE;
}

void free_closure(gpointer data) { delete static_cast<std::move_only_function<void()>*>(data); }

}  // namespace

void post_to_main(std::move_only_function<void()> fn) {
    g_idle_add_full(G_PRIORITY_DEFAULT, run_once, new std::move_only_function<void()>(std::move(fn)), free_closure);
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
