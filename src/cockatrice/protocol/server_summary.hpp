#pragma once

// What the client learned about a server from its identification.

#include "cockatrice/protocol/messages.hpp"
#include "cockatrice/protocol/server_profile.hpp"

#include <chrono>
#include <cstdint>
#include <string>

namespace quillmere::cockatrice {

/// The protocol version this client speaks.
inline constexpr std::uint32_t supported_protocol_version = 14;

/// Member names are the JSON names of the record, in its fixed order.
struct ServerSummary {
    std::string host;  // as used for the connection (trimmed)
    std::uint16_t port = 0;
    std::string transport;  // "tcp", "ws" or "wss"
    std::string serverName;  // "Cockatrice server" when the identification has none
    std::string serverVersion;  // empty when absent
    std::uint32_t protocolVersion = 0;  // 0 when absent
    std::uint32_t supportedProtocolVersion = supported_protocol_version;
    bool supportsPasswordHash = false;  // server_options bit 0
    bool compatible = false;  // protocolVersion == 14
    std::uint64_t latencyMs = 0;  // connect start to identification, monotonic
    friend bool operator==(const ServerSummary&, const ServerSummary&) = default;
};

/// The summary of an identification received `now`, for a connect that started at `started`.
ServerSummary build_server_summary(std::string host, std::uint16_t port, TransportKind transport,
                                   std::chrono::steady_clock::time_point started, const EventServerIdentification& identification,
                                   std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());

}  // namespace quillmere::cockatrice
