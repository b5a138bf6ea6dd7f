#pragma once

namespace quillmere {

/// The host start-up: assembles the shell, has the application context built on its own thread,
/// builds the shell from it and runs the event loop, which ends the process. Throws a
/// std::runtime_error whose text is the fatal error when the shell cannot be built.
void run();

}  // namespace quillmere
