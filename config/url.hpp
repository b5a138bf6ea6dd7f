#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere {

/// An absolute URL split into its parts ("scheme://host:port/path?query#fragment").
struct Url {
    std::string scheme;  // lower case
    std::string host;  // lower case
    std::optional<std::uint16_t> port;
    std::string path;  // "/" when the text has none
    std::optional<std::string> query;
    std::optional<std::string> fragment;

    /// The URL written out again, in normalised form.
    std::string text() const;
    bool operator==(const Url&) const = default;
};

/// Parses an absolute URL with an authority. The error names what is wrong.
std::expected<Url, std::string> parse_url(std::string_view text);

}  // namespace quillmere
