#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace quillmere {

/// A semantic version: numbers, and the pre-release and build parts without their "-" and "+".
struct SemanticVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string preRelease;
    std::string build;
    bool operator==(const SemanticVersion&) const = default;
};

/// Parses "MAJOR.MINOR.PATCH[-PRE][+BUILD]" (numbers without leading zeros).
std::expected<SemanticVersion, std::string> parse_semantic_version(std::string_view text);

struct PackageDetails {
    std::string name;
    SemanticVersion version;
    std::string_view authors;  // fixed texts, referred to in place
    std::string_view description;
    std::string_view packageName;
};

/// Builds the package details; fails only when the version constant does not parse.
std::expected<PackageDetails, std::string> build_package_details();

}  // namespace quillmere
