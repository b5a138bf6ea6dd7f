#include "cockatrice/protocol/server_profile.hpp"

#include <arpa/inet.h>

#include <array>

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

bool is_unicode_space(char32_t c) noexcept {
    if ((c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680) return true;
    if (c >= 0x2000 && c <= 0x200A) return true;
    return c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

namespace {

// Decodes the code point starting at `i`; its length goes to `len`. Bytes that are not UTF-8 read
// as a non-space of length 1, so trimming stops at them.
char32_t decode_at(std::string_view s, std::size_t i, std::size_t& len) noexcept {
    auto const b = static_cast<unsigned char>(s[i]);
    int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size() + (extra == 0 ? 1 : 0)) {
        if (extra == 0) {
            len = 1;
            return b;
        }
        len = 1;
        return 0xFFFD;
    }
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k <= extra; ++k) {
        auto const cb = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((cb & 0xC0) != 0x80) {
            len = 1;
            return 0xFFFD;
        }
        c = (c << 6) | (cb & 0x3F);
    }
    len = static_cast<std::size_t>(extra) + 1;
    return c;
}

}  // namespace

std::string trim_host(std::string_view host) {
    std::size_t begin = 0;
    while (begin < host.size()) {
        std::size_t len = 1;
        if (!is_unicode_space(decode_at(host, begin, len))) break;
        begin += len;
    }
    // Find the end of the last code point that is not white space.
    std::size_t end = begin;
    for (std::size_t i = begin; i < host.size();) {
        std::size_t len = 1;
        char32_t const c = decode_at(host, i, len);
        i += len;
        if (!is_unicode_space(c)) end = i;
    }
    return std::string(host.substr(begin, end - begin));
}

bool is_ipv6_address(std::string_view text) {
    // A zone after the address ("fe80::1%eth0") names the interface of a link-local one.
    const std::size_t zone = text.find('%');
    if (zone != std::string_view::npos && zone + 1 == text.size()) return false;
    const std::string address(text.substr(0, zone));
    in6_addr parsed{};
    return inet_pton(AF_INET6, address.c_str(), &parsed) == 1;
}

std::string host_address(std::string_view host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']' && is_ipv6_address(host.substr(1, host.size() - 2)))
        return std::string(host.substr(1, host.size() - 2));
    // "1.2.3.4." is no name: the resolver would look it up as one rather than take the address.
    if (host.ends_with('.')) {
        const std::string address(host.substr(0, host.size() - 1));
        in_addr parsed{};
        if (inet_pton(AF_INET, address.c_str(), &parsed) == 1) return address;
    }
    return std::string(host);
}

std::string websocket_url(TransportKind kind, std::string_view host, std::uint16_t port) {
    bool const bracket = host.find(':') != std::string_view::npos && !host.starts_with('[');
    std::string url = kind == TransportKind::Wss ? "wss://" : "ws://";
    if (bracket) url += '[';
    url += host;
    if (bracket) url += ']';
    url += ':' + std::to_string(port) + "/servatrice";
    return url;
}

}  // namespace quillmere::cockatrice
