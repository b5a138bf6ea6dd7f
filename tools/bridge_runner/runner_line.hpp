#pragma once

// The bridge runner's line protocol: one JSON object per input line,
//   {"id": <any JSON>, "cmd": "<command name>", "args": {<named arguments>}}
// answered by one JSON line, {"id": <id>, "ok": <result JSON>} or {"id": <id>, "error": "<text>"}.

#include "bridge/command_request.hpp"

#include <nlohmann/json.hpp>

#include <expected>
#include <optional>
#include <string>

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

/// Reads one line; nothing for a blank line. The line's text is wiped once it is parsed, since its
/// arguments may hold a password.
std::optional<std::expected<RunnerCall, RunnerLineError>> read_runner_line(std::string& line);

/// The answer line for an id, without the line break.
std::string answer_line(const nlohmann::json& id, const bridge::CommandAnswer& answer);

}  // namespace quillmere::bridge_runner
