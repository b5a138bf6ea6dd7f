#pragma once

#include <expected>

#include "cockatrice/connection/connection_state.hpp"
#include "cockatrice/connection/session_environment.hpp"
#include "cockatrice/protocol/transport.hpp"

namespace quillmere::cockatrice::connection {

/// The limits of the connect and what the session task is given; production uses the defaults.
struct ConnectSettings {
    ConnectOptions connect;
    SessionEnvironment session;
};

/// Ends any running session, connects and waits for the server's identification, and starts a
/// session task when the server speaks our protocol version. An incompatible server is not an
/// error: its summary comes back with compatible false, and its connection is dropped at once.
net::awaitable<std::expected<ServerSummary, CockatriceError>> connect_session(const CockatriceConnectionState& state,
                                                                              ServerProfile profile,
                                                                              ConnectSettings settings = {});

/// Asks the live session (if any) to end and waits until it has; then the live room is emptied and
/// "offline" published. Never fails.
net::awaitable<void> disconnect_session(const CockatriceConnectionState& state);

/// Connects, reads the identification, closes at once and publishes what it learned; the session
/// slot and the live room are left alone.
net::awaitable<std::expected<ServerSummary, CockatriceError>> probe_server(const CockatriceConnectionState& state,
                                                                           ServerProfile profile, ConnectOptions options = {});

}  // namespace quillmere::cockatrice::connection
