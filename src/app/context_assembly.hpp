#pragma once

#include "assets/embedded_asset_table.hpp"
#include "shell/application_context.hpp"

#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

/// A fatal failure while the context is built; `detail` says which constant failed.
struct ContextError {
    std::string detail;
};

/// Builds the context from the program's constants and the asset table.
std::expected<ApplicationContext, ContextError> generated_context(EmbeddedAssetTable assets);

/// The body of the context-creation thread: `generated_context`, with anything thrown (memory
/// exhaustion included) turned into a ContextError, so nothing escapes the thread.
std::expected<ApplicationContext, ContextError> run_generated_context(EmbeddedAssetTable assets) noexcept;

/// The stack of the context-creation thread: 8 MiB.
inline constexpr std::size_t context_thread_stack_size = 8u * 1024u * 1024u;

/// The one line written to standard error when the context fails on its thread.
inline constexpr std::string_view context_failure_line = "the application context failed while it was being created";

/// Runs `run_generated_context` on a thread with an 8 MiB stack and waits for it. The error is the
/// line the start-up must print: "unable to create thread with 8MiB stack: <system error>" when the
/// thread cannot start, `context_failure_line` when the context fails.
std::expected<ApplicationContext, std::string> create_application_context_on_thread(
    EmbeddedAssetTable assets, std::size_t stack_size = context_thread_stack_size);

/// The start-up's step: the context from its thread, or, on any failure, the failure's one line
/// on standard error and the end of the process with exit code 101.
ApplicationContext create_application_context(EmbeddedAssetTable assets);

/// Writes `line` and a newline to standard error and ends the process at once with exit code 101.
[[noreturn]] void exit_fatally(std::string_view line) noexcept;

}  // namespace quillmere
