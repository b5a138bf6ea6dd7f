#pragma once

#include "shell/app.hpp"

#include <boost/asio/awaitable.hpp>

namespace quillmere {

/// The background update: started by the setup hook on the runtime and never awaited. For now it
/// ends at once; the check, download, signature check and install come with the updater's work.
boost::asio::awaitable<void> update_task(shell::AppHandle app);

}  // namespace quillmere
