/*
 * Splits absolute URLs that carry an authority into scheme, host, port, path, query and fragment,
 * lower-casing scheme and host, and Url::text writes them back out. Parsing peels parts off the
 * front and back of one view, so only the final fields are copied into owned strings.
 */
#include "config/url.hpp"

#include <algorithm>
#include <cctype>

namespace quillmere {

namespace {
std::string lower(std::string_view text) {
    std::string out(text);
    std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}
bool scheme_byte(unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; }
}  // namespace

std::expected<Url, std::string> parse_url(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0])) ||
        !std::all_of(text.begin(), text.begin() + colon, [](unsigned char c) { return scheme_byte(c); }))
        return std::unexpected("relative URL without a base");
    Url url;
    url.scheme = lower(text.substr(0, colon));
    auto rest = text.substr(colon + 1);
    if (!rest.starts_with("//")) return std::unexpected("URL without an authority");
    rest.remove_prefix(2);

    const auto authority_end = rest.find_first_of("/?#");
    auto authority = rest.substr(0, authority_end);
    rest = authority_end == std::string_view::npos ? std::string_view{} : rest.substr(authority_end);
    if (authority.find('@') != std::string_view::npos) authority = authority.substr(authority.rfind('@') + 1);

    std::string_view host = authority;
    const auto port_colon = authority.rfind(':');
    const auto bracket = authority.rfind(']');
    if (port_colon != std::string_view::npos && (bracket == std::string_view::npos || port_colon > bracket)) {
        host = authority.substr(0, port_colon);
        const auto digits = authority.substr(port_colon + 1);
        if (!digits.empty()) {
            // Checking the length first keeps stoul in range; "99999" passes this check and is
            // then refused as above 65535.
            if (digits.size() > 5 || !std::ranges::all_of(digits, [](unsigned char c) { return std::isdigit(c); }))
                return std::unexpected("invalid port number");
            const unsigned long port = std::stoul(std::string(digits));
            if (port > 65535) return std::unexpected("invalid port number");
            url.port = static_cast<std::uint16_t>(port);
        }
    }
    if (host.empty()) return std::unexpected("empty host");
    if (std::ranges::any_of(host, [](unsigned char c) { return c <= 0x20 || c == 0x7f || c == '\\'; }))
        return std::unexpected("invalid domain character");
    url.host = lower(host);

    const auto fragment_at = rest.find('#');
    if (fragment_at != std::string_view::npos) {
        url.fragment = std::string(rest.substr(fragment_at + 1));
        rest = rest.substr(0, fragment_at);
    }
    const auto query_at = rest.find('?');
    if (query_at != std::string_view::npos) {
        url.query = std::string(rest.substr(query_at + 1));
        rest = rest.substr(0, query_at);
    }
    url.path = rest.empty() ? "/" : std::string(rest);
    return url;
}

std::string Url::text() const {
    std::string out = scheme + "://" + host;
    // The port is written only when one was parsed, exactly as given, even when it is the scheme's
    // usual one.
    if (port) out += ":" + std::to_string(*port);
    out += path;
    if (query) out += "?" + *query;
    if (fragment) out += "#" + *fragment;
    return out;
}

}  // namespace quillmere
