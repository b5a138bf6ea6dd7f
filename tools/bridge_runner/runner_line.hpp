#pragma once

// The bridge runner's line protocol: one JSON object per input line,
//   {"id": <any JSON>, "cmd": "<command name>", "args": {<named arguments>}}
// answered by one JSON line, {"id": <id>, "ok": <result JSON>} or {"id": <id>, "error": "<text>"}.

#include "bridge/command_request.hpp"

#include <nlohmann/json.hpp>

#include <expected>
#include <optional>
#include <cstddef>
#include <string>
#include <string_view>

namespace quillmere::bridge_runner {

/// One command read from a line.
struct RunnerCall {
    nlohmann::json id;  // null when the line gave none
    std::string cmd;
    nlohmann::json args;  // an object; {} when the line gave none
};

/// A line that cannot be run: the id, when one could be read, and what is wrong with it.
struct RunnerLineError {
    nlohmann::json id;
    std::string text;
};

/// Reads one line; nothing for a blank line. The line's storage belongs to `InputLines`, which
/// wipes it.
std::optional<std::expected<RunnerCall, RunnerLineError>> read_runner_line(std::string_view line);

/// The lines of a file descriptor (standard input), read with read(2) into storage of the runner's
/// own, with no stdio or iostream buffer in between. A line may hold a password: its bytes are wiped
/// as soon as the next line is asked for, storage left behind by growing is wiped before it is
/// freed, and everything is wiped at the end.
class InputLines {
public:
    explicit InputLines(int fd) noexcept : fd_(fd) {}
    InputLines(const InputLines&) = delete;
    InputLines& operator=(const InputLines&) = delete;
    ~InputLines();

    /// The next line without its line break, valid until the next call; nothing at the end of the
    /// input (a last line without a line break still counts) or when reading fails.
    std::optional<std::string_view> next();

private:
    bool fill();  // reads more; false at the end of the input

    int fd_;
    char* data_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t start_ = 0;  // the first byte not yet handed out
    std::size_t size_ = 0;  // bytes held
    std::size_t line_end_ = 0;  // the end of the line handed out last, its line break included
};

/// The answer line for an id, without the line break.
std::string answer_line(const nlohmann::json& id, const bridge::CommandAnswer& answer);

}  // namespace quillmere::bridge_runner
