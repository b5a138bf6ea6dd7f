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

/// Whether the code point has the Unicode White_Space property.
bool is_unicode_space(char32_t c) noexcept;

/// The host without leading and trailing Unicode white space (the text is UTF-8).
std::string trim_host(std::string_view host);

/// Whether the text is an IPv6 address, with or without a zone after a "%".
bool is_ipv6_address(std::string_view text);

/// The address a trimmed host names, as the resolver and an address's authority take it: an IPv6
/// address without the square brackets written around it, an IPv4 address without the root's dot
/// after it, any other host as it is.
std::string host_address(std::string_view host);

/// "ws://host:port/servatrice" or "wss://…"; an IPv6 literal gets square brackets unless it
/// already starts with one.
std::string websocket_url(TransportKind kind, std::string_view host, std::uint16_t port);

}  // namespace quillmere::cockatrice
