#pragma once

// Reading the server host a person typed: one reading serves the check of a command's arguments
// and the connection, so the host refused, the host looked up, the TLS server name and the host
// the certificate must name all come from the same text.

#include "cockatrice/protocol/cockatrice_error.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>

namespace quillmere::cockatrice {

/// Whether the code point has the Unicode White_Space property.
bool is_unicode_space(char32_t c) noexcept;

/// The character that starts at text[at] (UTF-8) and the number of its bytes; a byte that starts
/// no well-formed sequence reads as U+FFFD on its own.
std::pair<char32_t, std::size_t> next_character(std::string_view text, std::size_t at) noexcept;

/// The host without leading and trailing Unicode white space (the text is UTF-8).
std::string trim_host(std::string_view host);

/// What a host names.
enum class HostForm : std::uint8_t { Name, Ipv4, Ipv6 };

/// A server host as the connection uses it.
struct ServerHost {
    /// The host as typed, without the white space around it: errors and the server summary name it.
    std::string host;
    HostForm form = HostForm::Name;
    /// What the resolver is given: a name without the root's dot, an IPv4 address in four decimal
    /// parts, or an IPv6 address without brackets, with its zone if it has one.
    std::string lookup;
    /// What the server's certificate must name, the TLS server name of a name, and the host of the
    /// WebSocket URL: `lookup` without an IPv6 zone.
    std::string name;
};

/// Reads a host as typed. White space around it is trimmed; nothing left is
/// `CockatriceError::EmptyHost`. A host that is not one host name or address, written alone, is
/// `CockatriceError::UnusableHost` with a sentence that says what is wrong and what to type instead.
std::expected<ServerHost, CockatriceError> read_server_host(std::string_view typed);

}  // namespace quillmere::cockatrice
