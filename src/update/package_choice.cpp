/*
 * Picks a release's download URL and signature for the running platform, trying the most specific
 * manifest key first.
 */
#include "update/package_choice.hpp"

#include <array>
#include <string_view>
#include <vector>

namespace quillmere::update {

std::expected<PlatformPackage, UpdateError> choose_package(const UpdateManifest& manifest, const PlatformIdentity& platform) {
    // Without a platforms table, a missing url or signature becomes empty text here, not an error.
    if (!manifest.platforms) return PlatformPackage{manifest.url.value_or(""), manifest.signature.value_or("")};

    constexpr std::array<std::string_view, 6> installers{"nsis", "msi", "deb", "rpm", "appimage", "app"};
    const std::string base = platform.target + "-" + platform.arch;
    std::vector<std::string> keys;
    for (const auto installer : installers)
        if (platform.bundle_type == installer) keys.push_back(base + "-" + std::string(installer));
    keys.push_back(base);

    for (const auto& key : keys)
        for (const auto& [name, package] : *manifest.platforms)
            if (name == key) return package;  // byte for byte
    return std::unexpected(UpdateError{UpdateErrorKind::no_platform, "the release has no package for " + base});
}

}  // namespace quillmere::update
