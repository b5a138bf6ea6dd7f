#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace quillmere::bridge {

/// Arguments sent as raw bytes instead of a JSON object. No argument of the native commands can be
/// read from them; the commands that take no argument still run.
struct RawPayload {
    std::vector<std::uint8_t> bytes;
};

/// A command's arguments: the JSON object of named arguments, or raw bytes.
using CommandPayload = std::variant<nlohmann::json, RawPayload>;

/// A command's one answer: the compact JSON text of its result, or the one error text the page reads.
using CommandAnswer = std::expected<std::string, std::string>;

/// The way back to the caller; called exactly once, from whichever runtime worker ends the command.
using CommandReply = std::function<void(CommandAnswer answer)>;

/// One call from the page as the shell hands it over. The shell's resolved permissions are not
/// carried: names without "plugin:" are not subject to the capability.
struct CommandRequest {
    std::string name;
    CommandPayload payload;
    CommandReply reply;
    /// Set by the dispatch when the command started at once on a worker that was awake and only reads
    /// published state: its answer follows within microseconds, so the caller may wait for it.
    bool answers_at_once = false;
};

}  // namespace quillmere::bridge
