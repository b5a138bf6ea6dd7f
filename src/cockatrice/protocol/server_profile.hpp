#pragma once

// Which server to reach and how.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere::cockatrice {

/// The requested transport; `Auto` is resolved by the port when the transport is opened.
enum class TransportPreference : std::uint8_t {
    Auto = 0,  // "auto", the default
    Tcp = 1,  // "tcp": TCP with length-prefixed frames
    Ws = 2,  // "ws": WebSocket without TLS
    Wss = 3,  // "wss": WebSocket over TLS
};

/// The transport actually used for a connection (never auto).
enum class TransportKind : std::uint8_t { Tcp, Ws, Wss };

/// "auto", "tcp", "ws" or "wss".
std::string_view transport_preference_name(TransportPreference preference) noexcept;
/// The preference of one of those four names; nothing for any other text.
std::optional<TransportPreference> parse_transport_preference(std::string_view name) noexcept;
/// "tcp", "ws" or "wss".
std::string_view transport_kind_name(TransportKind kind) noexcept;

/// The server to use. The host is kept as typed; it is trimmed when connecting.
struct ServerProfile {
    std::string host;
    std::uint16_t port = 0;
    TransportPreference transport = TransportPreference::Auto;
    friend bool operator==(const ServerProfile&, const ServerProfile&) = default;
};

/// `Auto` becomes wss for port 443, ws for 80, 4748 and 8080, tcp for every other port; the
/// other preferences are taken as they are.
TransportKind choose_transport(TransportPreference preference, std::uint16_t port) noexcept;

/// "ws://host:port/servatrice" or "wss://…"; an IPv6 literal gets square brackets unless it
/// already starts with one.
std::string websocket_url(TransportKind kind, std::string_view host, std::uint16_t port);

}  // namespace quillmere::cockatrice
