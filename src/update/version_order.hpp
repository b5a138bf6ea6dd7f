#pragma once

#include "config/package_details.hpp"

#include <compare>
#include <string>

namespace quillmere::update {

/// Semantic-version order, extended to build metadata: numbers, then pre-release as Semantic
/// Versioning 2.0.0 orders it, then build metadata (none is lower; identifiers compared in turn,
/// digits as numbers and below others, others byte by byte; fewer identifiers is lower).
std::strong_ordering compare_versions(const SemanticVersion& a, const SemanticVersion& b);

/// True when `release` is greater than `current`: only such a release is installed.
inline bool is_newer(const SemanticVersion& release, const SemanticVersion& current) {
    return compare_versions(release, current) > 0;
}

/// "MAJOR.MINOR.PATCH[-PRE][+BUILD]".
std::string version_text(const SemanticVersion& version);

}  // namespace quillmere::update
