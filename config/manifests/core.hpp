#pragma once

// The aggregate manifest: no permissions of its own; its default set takes in every core
// plugin's default set.

#include "config/manifests/manifest_source.hpp"

namespace quillmere::manifests {

inline constexpr std::string_view core_default_members[] = {
    "core:path:default",  "core:event:default",     "core:window:default", "core:webview:default", "core:app:default",
    "core:image:default", "core:resources:default", "core:menu:default",   "core:tray:default",
};

inline constexpr ManifestSource core{"core", core_default_members, {}};

}  // namespace quillmere::manifests
