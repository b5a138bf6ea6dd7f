#pragma once

#include "update/update_client.hpp"
#include "update/update_manifest.hpp"

#include <expected>
#include <string>

namespace quillmere::update {

/// The package of a release for this platform. With "platforms": the key
/// "<target>-<arch>-<installer>" first (not for the bundle type "unknown"), then "<target>-<arch>";
/// without: the top-level "url" and "signature". Fails when no key is present.
std::expected<PlatformPackage, UpdateError> choose_package(const UpdateManifest& manifest, const PlatformIdentity& platform);

}  // namespace quillmere::update
