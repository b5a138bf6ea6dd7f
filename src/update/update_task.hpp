#pragma once

#include "shell/app.hpp"

#include <boost/asio/awaitable.hpp>

namespace quillmere {

/// The background update, started by the setup hook on the runtime and never awaited: check the
/// update endpoint, download and verify a newer release, start its installer and end the program
/// with exit code 0. Every failure, an exception included, ends the task silently and the program
/// runs on. The network waits run on a thread of the update's own, never on a runtime worker.
boost::asio::awaitable<void> update_task(shell::AppHandle app);

}  // namespace quillmere
