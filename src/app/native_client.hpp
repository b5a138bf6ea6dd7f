#pragma once

#include "shell/builder.hpp"

namespace quillmere {

/// Steps 4 and 5 of the start-up: one shared Cockatrice connection state as the shell's managed
/// state, and the command bridge as the shell's command handler.
void register_native_client(shell::Builder& builder);

/// The shell's command handler: hands every name to the bridge's dispatcher; false (the shell then
/// answers "Command <name> not found") for a name that is not one of the native commands.
bool handle_native_command(shell::Invocation& invocation, const shell::AppHandle& app);

}  // namespace quillmere
