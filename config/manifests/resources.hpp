#pragma once

// The resources plugin's manifest: an allow- and a deny-permission for its one command.

#include "config/manifests/manifest_source.hpp"

namespace quillmere::manifests {

inline constexpr std::string_view resources_default_members[] = {
    "allow-close",
};

inline constexpr EntrySource resources_permissions[] = {
    {"allow-close", "close", ""},
    {"deny-close", "", "close"},
};

inline constexpr ManifestSource resources{"core:resources", resources_default_members, resources_permissions};

}  // namespace quillmere::manifests
