#pragma once

#include "shell/app.hpp"

#include <expected>
#include <string>

namespace quillmere {

/// Runs once on the main thread when the window "main" exists: starts `update_task` on the
/// asynchronous runtime with a clone of the handle and returns at once. Always succeeds.
std::expected<void, std::string> setup_hook(shell::AppHandle& app);

}  // namespace quillmere
