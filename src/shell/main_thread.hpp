#pragma once

#include <functional>

namespace quillmere::shell {

/// Runs fn on the GTK main thread at its next idle moment. Callable from any thread. The closure is
/// owned by the idle source and freed by its destroy-notify, so it is released whether or not it runs.
/// An exception that escapes fn is fatal.
void post_to_main(std::move_only_function<void()> fn);

/// Runs fn on the GTK main thread as soon as the main loop is free, ahead of default-priority work
/// (input, redraws and idle callbacks wait behind it). Callable from any thread. Meant for short work
/// that a caller is waiting for, such as a command's answer to the page. The closures go through one
/// long-lived source, so a post costs a queue push and, when the queue was empty, one wake-up of the
/// main loop. Closures run in the order they were posted; an exception that escapes fn is fatal.
void post_to_main_now(std::move_only_function<void()> fn);

/// Runs fn on a worker of the asynchronous runtime; an exception that escapes it is fatal.
void spawn_task(std::move_only_function<void()> fn);

/// Records the calling thread as the main thread (the one that owns GTK and WebKit).
void mark_main_thread() noexcept;
bool on_main_thread() noexcept;

}  // namespace quillmere::shell
