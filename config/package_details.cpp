/*
 * Parses semantic version text into a numeric core, a pre-release and build metadata, and builds
 * the package details from compiled-in constants. parse_semantic_version peels off build metadata
 * at the first "+", then the pre-release at the first "-" of what remains, then splits
 * MAJOR.MINOR.PATCH on two dots; valid_identifiers and parse_number check the pieces, and failures
 * come back as text.
 */
#include "config/package_details.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace quillmere {

namespace {

// Rejects "" and leading zeros such as "07" but accepts "0"; from_chars also fails on a non-digit,
// a sign or a value above the uint64 range, and the end check catches trailing text such as "3a".
std::expected<std::uint64_t, std::string> parse_number(std::string_view text, std::string_view what) {
    if (text.empty()) return std::unexpected("empty " + std::string(what) + " version number");
    if (text.size() > 1 && text[0] == '0')
        return std::unexpected("invalid leading zero in " + std::string(what) + " version number");
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size())
        return std::unexpected("invalid " + std::string(what) + " version number");
    return value;
}

// Dot-separated identifiers of [0-9A-Za-z-]; numeric pre-release identifiers have no leading zero.
bool valid_identifiers(std::string_view text, bool pre_release) {
    if (text.empty()) return false;
    std::size_t start = 0;
    while (true) {
        const auto dot = text.find('.', start);
        const auto part = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (part.empty()) return false;
        if (!std::ranges::all_of(part, [](unsigned char c) { return std::isalnum(c) || c == '-'; })) return false;
        const bool numeric = std::ranges::all_of(part, [](unsigned char c) { return std::isdigit(c); });
        // Leading zeros are refused only in numeric pre-release parts: "rc.01" fails as a
        // pre-release, while "001" is accepted as build metadata.
        if (pre_release && numeric && part.size() > 1 && part[0] == '0') return false;
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

}  // namespace

std::expected<SemanticVersion, std::string> parse_semantic_version(std::string_view text) {
    SemanticVersion version;
    // Build metadata is cut off first so a "-" inside it, as in "1.0.0+build-7", is not taken as
    // the start of a pre-release.
    if (const auto plus = text.find('+'); plus != std::string_view::npos) {
        version.build = text.substr(plus + 1);
        if (!valid_identifiers(version.build, false)) return std::unexpected("invalid build metadata");
        text = text.substr(0, plus);
    }
    if (const auto dash = text.find('-'); dash != std::string_view::npos) {
        version.preRelease = text.substr(dash + 1);
        if (!valid_identifiers(version.preRelease, true)) return std::unexpected("invalid pre-release");
        text = text.substr(0, dash);
    }
    const auto first = text.find('.');
    const auto second = first == std::string_view::npos ? first : text.find('.', first + 1);
    if (second == std::string_view::npos) return std::unexpected("expected MAJOR.MINOR.PATCH");
    auto major = parse_number(text.substr(0, first), "major");
    auto minor = parse_number(text.substr(first + 1, second - first - 1), "minor");
    auto patch = parse_number(text.substr(second + 1), "patch");
    // All three numbers are parsed before any is checked, and the first failure in major, minor,
    // patch order is the one reported.
    if (!major) return std::unexpected(major.error());
    if (!minor) return std::unexpected(minor.error());
    if (!patch) return std::unexpected(patch.error());
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    return version;
}

namespace {
constexpr std::string_view package_version = "0.2.23";
constexpr std::string_view package_authors = "The Quillmere developers";
constexpr std::string_view package_description = "A modern open virtual tabletop for card games";
constexpr std::string_view package_name = "quillmere";
}  // namespace

std::expected<PackageDetails, std::string> build_package_details() {
    // The constant "0.2.23" parses to major 0, minor 2, patch 23 with no pre-release or build; a
    // failure is reported with the quoted version text in front.
    auto version = parse_semantic_version(package_version);
    if (!version) return std::unexpected("package version \"" + std::string(package_version) + "\": " + version.error());
    return PackageDetails{"Quillmere", std::move(*version), package_authors, package_description, package_name};
}

}  // namespace quillmere
