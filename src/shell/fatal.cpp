#include "shell/fatal.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace quillmere::shell {

std::string one_line(std::string_view text) {
    std::string line(text);
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    return line;
}

void fatal_exit(std::string_view line) noexcept {
    // The other threads keep running while this one ends the process: no destructors, no atexit
    // handlers, just the line, the quick-exit handlers (an unfinished update's folder is removed) and
    // the exit code.
    std::fflush(stdout);
    std::string text;
    try {
        text = one_line(line);
        text.push_back('\n');
    } catch (...) {
        text = "fatal error\n";
    }
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(STDERR_FILENO, text.data() + written, text.size() - written);
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    std::quick_exit(fatal_exit_code);
}

void fatal_exception(std::exception_ptr error, std::string_view where) noexcept {
    std::string line;
    try {
        line = std::string(where) + ": ";
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        line += e.what();
    } catch (...) {
        line += "unknown exception";
    }
    fatal_exit(line);
}

namespace {

[[noreturn]] void on_terminate() noexcept {
    if (std::exception_ptr error = std::current_exception()) fatal_exception(error, "fatal error: uncaught exception");
    fatal_exit("fatal error: terminate called");
}

}  // namespace

void install_fatal_terminate_handler() noexcept { std::set_terminate(on_terminate); }

}  // namespace quillmere::shell
