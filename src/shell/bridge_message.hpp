#pragma once

#include "shell/invoke_key.hpp"

#include <nlohmann/json.hpp>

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

/// Reads one bridge message: a JSON object {"cmd": text, "args": object (optional), "key": text}.
/// A message without the right key is dropped before anything else of it is looked at.
std::expected<BridgeRequest, BridgeRefusal> parse_bridge_message(std::string_view text, const InvokeKey& key);

/// The script given to top-level documents of the app's origin at document start: it defines the
/// page's read-only `__QUILLMERE__` interface, whose `invoke` carries the key to the message handler.
std::string bridge_script(const InvokeKey& key, std::string_view window_label);

/// The name of the script message handler that carries bridge requests.
inline constexpr const char* bridge_handler_name = "quillmere";

}  // namespace quillmere::shell
