#include "cockatrice/protocol/server_host.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <vector>

namespace quillmere::cockatrice {

bool is_unicode_space(char32_t c) noexcept {
    if ((c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680) return true;
    if (c >= 0x2000 && c <= 0x200A) return true;
    return c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::pair<char32_t, std::size_t> next_character(std::string_view text, std::size_t at) noexcept {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return {lead, 1};
    const std::size_t length = lead >= 0xF8 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || at + length > text.size()) return {0xFFFD, 1};
    char32_t c = lead & (0x3F >> (length - 1));
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[at + i]);
        if ((byte & 0xC0) != 0x80) return {0xFFFD, 1};
        c = (c << 6) | (byte & 0x3F);
    }
    return {c, length};
}

std::string trim_host(std::string_view host) {
    std::size_t begin = 0;
    while (begin < host.size()) {
        const auto [c, length] = next_character(host, begin);
        if (!is_unicode_space(c)) break;
        begin += length;
    }
    // The end of the last code point that is not white space.
    std::size_t end = begin;
    for (std::size_t at = begin; at < host.size();) {
        const auto [c, length] = next_character(host, at);
        at += length;
        if (!is_unicode_space(c)) end = at;
    }
    return std::string(host.substr(begin, end - begin));
}

namespace {

// The longest name DNS can resolve, in bytes, not counting the dot that may close a fully
// qualified name.
constexpr std::size_t max_host_bytes = 253;
// The longest label DNS allows between two dots, in bytes.
constexpr std::size_t max_label_bytes = 63;

struct CodePointRange {
    char32_t first, last;
};

template <std::size_t N>
constexpr bool sorted_and_apart(const std::array<CodePointRange, N>& ranges) {
    for (std::size_t i = 0; i < N; ++i)
        if (ranges[i].first > ranges[i].last || (i > 0 && ranges[i - 1].last + 1 >= ranges[i].first)) return false;
    return true;
}

template <std::size_t N>
bool in_ranges(const std::array<CodePointRange, N>& ranges, char32_t c) noexcept {
    const auto after = std::upper_bound(ranges.begin(), ranges.end(), c,
                                        [](char32_t value, const CodePointRange& range) { return value < range.first; });
    return after != ranges.begin() && c <= std::prev(after)->last;
}

// The code points with the Unicode property Default_Ignorable_Code_Point (DerivedCoreProperties.txt
// of Unicode 16.0, the same set since 14.0), neighbouring ranges joined. Text renderers draw them as
// nothing: fillers, variation selectors, joiners, bidi controls, tags.
constexpr std::array<CodePointRange, 17> default_ignorable{{
    {0x00AD, 0x00AD},
    {0x034F, 0x034F},
    {0x061C, 0x061C},
    {0x115F, 0x1160},
    {0x17B4, 0x17B5},
    {0x180B, 0x180F},
    {0x200B, 0x200F},
    {0x202A, 0x202E},
    {0x2060, 0x206F},
    {0x3164, 0x3164},
    {0xFE00, 0xFE0F},
    {0xFEFF, 0xFEFF},
    {0xFFA0, 0xFFA0},
    {0xFFF0, 0xFFF8},
    {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A},
    {0xE0000, 0xE0FFF},
}};
static_assert(sorted_and_apart(default_ignorable));

// The format characters (Unicode category Cf) that are not default-ignorable (number signs and
// marks drawn around the text that follows, hieroglyph layout controls), and the line and
// paragraph separators.
constexpr std::array<CodePointRange, 10> other_format{{
    {0x0600, 0x0605},
    {0x06DD, 0x06DD},
    {0x070F, 0x070F},
    {0x0890, 0x0891},
    {0x08E2, 0x08E2},
    {0x2028, 0x2029},
    {0xFFF9, 0xFFFB},
    {0x110BD, 0x110BD},
    {0x110CD, 0x110CD},
    {0x13430, 0x1343F},
}};
static_assert(sorted_and_apart(other_format));

// Invisible or layout-changing characters: they can make the host shown differ from the host
// connected to (a right-to-left override, a filler that looks like nothing).
bool is_format_character(char32_t c) noexcept { return in_ranges(default_ignorable, c) || in_ranges(other_format, c); }

bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }
bool is_hex_digit(char c) noexcept { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_letter(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// What a host name (and an interface's name after an IPv6 zone's "%") is made of.
bool is_name_character(char c) noexcept { return is_letter(c) || is_digit(c) || c == '-' || c == '_' || c == '.'; }

std::unexpected<CockatriceError> refuse(std::string text) {
    return std::unexpected(CockatriceError(CockatriceError::UnusableHost{std::move(text)}));
}

std::unexpected<CockatriceError> refuse_character(char c) {
    return refuse(std::string("server host cannot hold the character \"") + c +
                  "\": a host name holds only letters, digits, hyphens, underscores and dots");
}

const char* const port_text = "server host cannot hold a port: give the port in the port field";
const char* const brackets_text = "server host cannot hold anything but an IPv6 address between square brackets";

// "ws:", "wss:", "http:", "https:" or "tcp:" in any letter case: the start of an address, not a host.
bool starts_with_scheme(std::string_view host) noexcept {
    const std::size_t colon = host.find(':');
    if (colon == std::string_view::npos) return false;
    std::string word(host.substr(0, colon));
    std::ranges::transform(word, word.begin(), [](char c) { return is_letter(c) ? static_cast<char>(c | 0x20) : c; });
    return word == "ws" || word == "wss" || word == "http" || word == "https" || word == "tcp";
}

std::optional<in6_addr> parse_ipv6(std::string_view text) {
    const std::string address(text);
    in6_addr parsed{};
    if (inet_pton(AF_INET6, address.c_str(), &parsed) != 1) return std::nullopt;
    return parsed;
}

// An IPv6 address, with a zone after a "%" only where one means something: on a link-local address
// (fe80::/10), whose zone names the interface it is reached through. Nothing when the text before
// any "%" is no IPv6 address.
std::optional<std::expected<ServerHost, CockatriceError>> read_ipv6(std::string_view text) {
    const std::size_t percent = text.find('%');
    const auto address = parse_ipv6(text.substr(0, percent));
    if (!address) return std::nullopt;
    ServerHost host{
        .host = {}, .form = HostForm::Ipv6, .lookup = std::string(text), .name = std::string(text.substr(0, percent))};
    if (percent == std::string_view::npos) return host;
    const std::string_view zone = text.substr(percent + 1);
    if (zone.empty())
        return refuse(
            R"(server host cannot hold an empty zone after an IPv6 address: give the interface's name after the "%", or leave the "%" out)");
    const bool link_local = address->s6_addr[0] == 0xFE && (address->s6_addr[1] & 0xC0) == 0x80;
    if (!link_local)
        return refuse(
            R"(server host cannot hold a zone after an IPv6 address that is not link-local: leave out the "%" and what follows it)");
    if (const auto bad = std::ranges::find_if_not(zone, is_name_character); bad != zone.end()) return refuse_character(*bad);
    return host;
}

// A label that the system resolver's address parser reads as a number: decimal, octal with a
// leading 0, or hexadecimal after "0x".
bool is_numeric_label(std::string_view label) noexcept {
    if (label.size() >= 2 && label[0] == '0' && (label[1] == 'x' || label[1] == 'X'))
        return std::ranges::all_of(label.substr(2), is_hex_digit);
    return !label.empty() && std::ranges::all_of(label, is_digit);
}

// 0 to 255 in decimal without a leading zero.
bool is_decimal_octet(std::string_view label) noexcept {
    if (label.empty() || label.size() > 3 || !std::ranges::all_of(label, is_digit)) return false;
    if (label.size() > 1 && label[0] == '0') return false;
    return std::stoi(std::string(label)) <= 255;
}

std::vector<std::string_view> labels_of(std::string_view name) {
    std::vector<std::string_view> labels;
    for (std::size_t begin = 0;;) {
        const std::size_t end = std::min(name.find('.', begin), name.size());
        labels.push_back(name.substr(begin, end - begin));
        if (end == name.size()) return labels;
        begin = end + 1;
    }
}

std::expected<ServerHost, CockatriceError> read_trimmed(std::string_view host) {
    bool spaced = false;
    bool beyond_ascii = false;
    for (std::size_t at = 0; at < host.size();) {
        const auto [c, length] = next_character(host, at);
        // C0 controls, DEL and the C1 controls.
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return refuse("server host cannot hold control characters");
        if (is_format_character(c)) return refuse("server host cannot hold format characters");
        spaced = spaced || is_unicode_space(c);
        beyond_ascii = beyond_ascii || c >= 0x80;
        at += length;
    }
    // A name written with the dot of the root after it is as long as the same name without. Every
    // form is held to the limit, an address between square brackets too.
    const std::string_view name = host.ends_with('.') ? host.substr(0, host.size() - 1) : host;
    if (name.size() > max_host_bytes)
        return refuse("server host cannot be longer than " + std::to_string(max_host_bytes) + " bytes");
    if (host.find("://") != std::string_view::npos || starts_with_scheme(host))
        return refuse(R"(server host cannot hold a scheme: give the host without "ws://" or "wss://")");
    if (spaced) return refuse("server host cannot hold spaces: give one host name or address");
    if (host.find('/') != std::string_view::npos)
        return refuse("server host cannot hold a slash: give the host alone, without a path");
    if (host.find('@') != std::string_view::npos)
        return refuse(R"(server host cannot hold a user: give the host alone, without a name and "@")");
    // The system resolver takes names in their ASCII form only; it refuses other letters without
    // asking DNS.
    if (beyond_ascii)
        return refuse(
            R"(server host cannot hold letters beyond ASCII: type the name's ASCII form, its labels starting with "xn--")");

    if (host.starts_with('[')) {
        const std::size_t close = host.find(']');
        if (close != std::string_view::npos && host.compare(close + 1, 1, ":") == 0) return refuse(port_text);
        if (close == std::string_view::npos || close + 1 != host.size()) return refuse(brackets_text);
        auto address = read_ipv6(host.substr(1, close - 1));
        if (!address) return refuse(brackets_text);
        return *address;
    }
    if (host.find(':') != std::string_view::npos) {
        if (auto address = read_ipv6(host)) return *address;
        if (host.ends_with('.') && read_ipv6(name))
            return refuse("server host cannot have a dot after an IPv6 address: give the address without it");
        const std::size_t colon = host.find(':');
        if (host.find(':', colon + 1) != std::string_view::npos)
            return refuse(
                "server host cannot hold colons unless it is an IPv6 address: write the address as groups of hexadecimal "
                "digits, such as 2001:db8::1");
        if (std::ranges::all_of(host.substr(colon + 1), is_digit)) return refuse(port_text);
        return refuse_character(':');
    }
    if (const auto bad = std::ranges::find_if_not(host, is_name_character); bad != host.end()) return refuse_character(*bad);

    const auto labels = labels_of(name);
    // Every label between dots holds something: "." alone, "..", "a.." and ".a" name no host.
    if (std::ranges::any_of(labels, [](std::string_view label) { return label.empty(); }))
        return refuse("server host cannot hold an empty label");
    if (std::ranges::any_of(labels, [](std::string_view label) { return label.size() > max_label_bytes; }))
        return refuse("server host cannot hold a label longer than " + std::to_string(max_label_bytes) + " bytes");
    // The resolver reads an address in one to four parts, each decimal, octal or hexadecimal, so
    // "010.0.0.1" is 8.0.0.1 and "127.1" is 127.0.0.1: only the form a person reads one way is taken.
    if (std::ranges::all_of(labels, is_numeric_label)) {
        if (labels.size() != 4 || !std::ranges::all_of(labels, is_decimal_octet))
            return refuse(
                "server host cannot be an IPv4 address in this form: write it as four decimal numbers from 0 to 255 "
                "without leading zeros, such as 192.168.1.8");
        return ServerHost{.host = {}, .form = HostForm::Ipv4, .lookup = std::string(name), .name = std::string(name)};
    }
    return ServerHost{.host = {}, .form = HostForm::Name, .lookup = std::string(name), .name = std::string(name)};
}

}  // namespace

std::expected<ServerHost, CockatriceError> read_server_host(std::string_view typed) {
    std::string host = trim_host(typed);
    if (host.empty()) return std::unexpected(CockatriceError(CockatriceError::EmptyHost{}));
    auto read = read_trimmed(host);
    if (read) read->host = std::move(host);
    return read;
}

}  // namespace quillmere::cockatrice
