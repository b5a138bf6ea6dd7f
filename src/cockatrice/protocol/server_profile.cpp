/*
 * Gives transport preferences and kinds their text names, resolves an Auto preference to a
 * concrete transport by port, and builds the WebSocket URL. The parser reads names back by trying
 * each preference through the naming function, so names and parsing cannot drift apart. The kind
 * that choose_transport returns then feeds transport_kind_name and websocket_url.
 */
#include "cockatrice/protocol/server_profile.hpp"

namespace quillmere::cockatrice {

std::string_view transport_preference_name(TransportPreference preference) noexcept {
    switch (preference) {
    case TransportPreference::Tcp: return "tcp";
    case TransportPreference::Ws: return "ws";
    case TransportPreference::Wss: return "wss";
    case TransportPreference::Auto: break;
    }
    return "auto";
}

std::optional<TransportPreference> parse_transport_preference(std::string_view name) noexcept {
    // The comparison is exact: "tcp" gives Tcp, while "TCP" or " tcp" give nothing.
    for (auto p : {TransportPreference::Auto, TransportPreference::Tcp, TransportPreference::Ws, TransportPreference::Wss})
        if (transport_preference_name(p) == name) return p;
    return std::nullopt;
}

std::string_view transport_kind_name(TransportKind kind) noexcept {
    switch (kind) {
    case TransportKind::Ws: return "ws";
    case TransportKind::Wss: return "wss";
    case TransportKind::Tcp: break;
    }
    return "tcp";
}

TransportKind choose_transport(TransportPreference preference, std::uint16_t port) noexcept {
    // An explicit preference returns before the port is looked at, so Tcp on port 443 stays tcp.
    switch (preference) {
    case TransportPreference::Tcp: return TransportKind::Tcp;
    case TransportPreference::Ws: return TransportKind::Ws;
    case TransportPreference::Wss: return TransportKind::Wss;
    case TransportPreference::Auto: break;
    }
    if (port == 443) return TransportKind::Wss;
    if (port == 80 || port == 4748 || port == 8080) return TransportKind::Ws;
    return TransportKind::Tcp;
}

std::string websocket_url(TransportKind kind, std::string_view host, std::uint16_t port) {
    bool const bracket = host.find(':') != std::string_view::npos && !host.starts_with('[');
    std::string url = kind == TransportKind::Wss ? "wss://" : "ws://";
    if (bracket) url += '[';
    url += host;
    if (bracket) url += ']';
    // The port is always written, even when it is the scheme's default.
    url += ':' + std::to_string(port) + "/servatrice";
    return url;
}

}  // namespace quillmere::cockatrice
