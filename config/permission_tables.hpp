#pragma once

#include "config/permission_model.hpp"

#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace quillmere {

/// The manifests map: every compiled-in manifest under its key.
ManifestMap build_manifests();

/// The main window's grants: one local grant per compiled-in key, for windows matching
/// one of `window_patterns`. Fails when a pattern does not compile.
std::expected<ResolvedGrants, std::string> build_main_window_grants(std::span<const std::string_view> window_patterns);

}  // namespace quillmere
