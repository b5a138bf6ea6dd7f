#pragma once

#include <functional>

namespace quillmere::shell {

/// Runs fn on the GTK main thread at its next idle moment. Callable from any thread. The closure is
/// owned by the idle source and freed by its destroy-notify, so it is released whether or not it runs.
/// An exception that escapes fn is fatal.
void post_to_main(std::move_only_function<void()> fn);

/// Runs fn on a worker of the asynchronous runtime; an exception that escapes it is fatal.
void spawn_task(std::move_only_function<void()> fn);

/// Records the calling thread as the main thread (the one that owns GTK and WebKit).
void mark_main_thread() noexcept;
bool on_main_thread() noexcept;

}  // namespace quillmere::shell
