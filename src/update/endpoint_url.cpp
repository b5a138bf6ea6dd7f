/*
 * Builds an update endpoint's URL by substituting the client's version and platform into its
 * placeholders, and returns it only if parse_url accepts it. Only the version is percent-encoded;
 * the platform values go in as they are.
 */
#include "update/endpoint_url.hpp"

#include "config/url.hpp"
#include "update/version_order.hpp"

#include <array>
#include <utility>

namespace quillmere::update {
namespace {

void replace_all(std::string& text, std::string_view from, std::string_view to) {
    std::string out;
    std::size_t start = 0;
    // Searching resumes after each match, so an inserted value is not searched again in this pass:
    // "a{{x}}b{{x}}" with "{{x}}" to "1" gives "a1b1".
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, start)) {
        out.append(text, start, at - start).append(to);
        start = at + from.size();
    }
    out.append(text, start);
    text = std::move(out);
}

}  // namespace

std::string percent_encode_version(std::string_view version) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : version) {
        const auto c = static_cast<unsigned char>(ch);
        // For example, "1.0.0+build" becomes "1.0.0%2Bbuild" and the byte 0xC3 becomes "%C3";
        // every other byte is kept.
        if (c < 0x20 || c == 0x7f || c == '+' || c > 0x7f) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

std::expected<std::string, UpdateError> form_endpoint_url(std::string_view endpoint, const UpdateClient& client) {
    const std::string version = percent_encode_version(version_text(client.current_version));
    // Each pass works on the output of the one before, and the encoded forms ("%7B%7B" for "{{")
    // come first.
    const std::array<std::pair<std::string_view, std::string_view>, 8> replacements{{
        {"%7B%7Bcurrent_version%7D%7D", version},
        {"%7B%7Btarget%7D%7D", client.platform.target},
        {"%7B%7Barch%7D%7D", client.platform.arch},
        {"%7B%7Bbundle_type%7D%7D", client.platform.bundle_type},
        {"{{current_version}}", version},
        {"{{target}}", client.platform.target},
        {"{{arch}}", client.platform.arch},
        {"{{bundle_type}}", client.platform.bundle_type},
    }};
    std::string url(endpoint);
    for (const auto& [placeholder, value] : replacements) replace_all(url, placeholder, value);
    // The parsed form is only checked; the substituted text itself is what is returned.
    if (auto parsed = parse_url(url); !parsed) return std::unexpected(UpdateError{UpdateErrorKind::endpoint_url, parsed.error()});
    return url;
}

}  // namespace quillmere::update
