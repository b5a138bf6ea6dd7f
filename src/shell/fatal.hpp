#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace quillmere::shell {

/// The exit code of every fatal error.
inline constexpr int fatal_exit_code = 101;

/// Writes one line to standard error and ends the process at once with exit code 101. Used where a
/// fatal error cannot travel back to the process entry (a worker task, the context thread).
[[noreturn]] void fatal_exit(std::string_view line) noexcept;

/// The one-line text of an exception that escaped a task; line breaks become spaces.
std::string one_line(std::string_view text);

/// Makes std::terminate (an exception that escaped any thread, a noexcept boundary crossed) take the
/// fatal path instead of aborting: one line on standard error, exit code 101.
void install_fatal_terminate_handler() noexcept;

/// The fatal path for an exception: "<where>: <what>" on standard error, exit code 101.
[[noreturn]] void fatal_exception(std::exception_ptr error, std::string_view where) noexcept;

/// For a task's completion: an escaped exception is fatal, never an abort; no exception, nothing.
inline void fatal_on_exception(std::exception_ptr error, std::string_view where) noexcept {
    if (error) fatal_exception(error, where);
}

/// Runs fn where C code has called in (a GTK or WebKit signal, an idle source): no exception may
/// cross back into it, so one that escapes fn is fatal.
template <class Fn>
decltype(auto) at_c_boundary(Fn&& fn) noexcept {
    try {
        return fn();
    } catch (...) {
        fatal_exception(std::current_exception(), "fatal error on the main thread");
    }
}

}  // namespace quillmere::shell
