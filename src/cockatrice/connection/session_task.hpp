#pragma once

#include <chrono>
#include <memory>

#include "cockatrice/connection/connection_state.hpp"
#include "cockatrice/connection/session_environment.hpp"
#include "cockatrice/connection/session_request.hpp"
#include "cockatrice/protocol/transport.hpp"

namespace quillmere::cockatrice::connection {

/// Keep-alive period, and the silence after which the server counts as gone (more than 44 whole
/// seconds since its last message, checked at a tick).
inline constexpr std::chrono::seconds keep_alive_period{15};
inline constexpr std::chrono::seconds longest_silence{44};
/// How long the identity requests and the room requests may wait for the server.
inline constexpr std::chrono::seconds identity_deadline{15};
inline constexpr std::chrono::seconds room_deadline{10};

/// The three shared parts of the state that started a session; the task holds them while it runs.
struct SessionParts {
    std::shared_ptr<StatusCell> status;
    std::shared_ptr<SessionSlot> session_slot;
    std::shared_ptr<LiveRoomCell> live_room;
};

inline SessionParts parts_of(const CockatriceConnectionState& state) { return {state.status, state.session, state.live_room}; }

/// Starts the session task on the transport's executor. The task alone owns the transport from
/// here on; it serves the queue's requests until a disconnect request, a closed queue, a failed
/// send or read, or 45 seconds of silence. The returned control tells when it has ended.
std::shared_ptr<SessionControl> start_session_task(std::unique_ptr<CockatriceTransport> transport, ServerSummary server,
                                                   SessionParts parts, RequestReceiver requests,
                                                   SessionEnvironment environment = {});

}  // namespace quillmere::cockatrice::connection
