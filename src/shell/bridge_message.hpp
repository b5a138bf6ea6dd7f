#pragma once

#include "shell/invoke_key.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace quillmere::shell {

/// A command request as the page sent it, once its key has been checked.
struct BridgeRequest {
    std::string name;
    nlohmann::json args;  // always an object
};

/// Why a message is not run.
struct BridgeRefusal {
    /// Dropped: no valid key, so nothing runs and nothing is answered.
    /// Malformed: the key was right but the request is unusable; answered with `error`.
    enum class Kind { dropped, malformed } kind;
    std::string error;
};

/// The largest bridge message read. Commands take a few kilobytes at most (a chat line, a password,
/// a server address); the bound keeps the main thread from parsing without limit.
inline constexpr std::size_t max_bridge_message_size = 1024 * 1024;

/// Reads one bridge message: a JSON object that begins with its key, written exactly as
/// {"key":"<key>","cmd": text, "args": object (optional)}. A message that does not begin with the
/// right key is dropped before anything else of it is looked at; one with the key but larger than
/// max_bridge_message_size is answered with an error without being parsed.
std::expected<BridgeRequest, BridgeRefusal> parse_bridge_message(std::string_view text, const InvokeKey& key);

/// The script given to top-level documents of the app's origin at document start: it defines the
/// page's read-only `__QUILLMERE__` interface, whose `invoke` carries the key to the message handler.
std::string bridge_script(const InvokeKey& key, std::string_view window_label);

/// The name of the script message handler that carries bridge requests.
inline constexpr const char* bridge_handler_name = "quillmere";

}  // namespace quillmere::shell
