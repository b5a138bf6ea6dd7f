#pragma once

// The image plugin's manifest: an allow- and a deny-permission for each of its 5 commands.

#include "config/manifests/manifest_source.hpp"

namespace quillmere::manifests {

inline constexpr std::string_view image_default_members[] = {
    "allow-new", "allow-from-bytes", "allow-from-path", "allow-rgba", "allow-size",
};

inline constexpr EntrySource image_permissions[] = {
    {"allow-from-bytes", "from_bytes", ""},
    {"allow-from-path", "from_path", ""},
    {"allow-new", "new", ""},
    {"allow-rgba", "rgba", ""},
    {"allow-size", "size", ""},
    {"deny-from-bytes", "", "from_bytes"},
    {"deny-from-path", "", "from_path"},
    {"deny-new", "", "new"},
    {"deny-rgba", "", "rgba"},
    {"deny-size", "", "size"},
};

inline constexpr ManifestSource image{"core:image", image_default_members, image_permissions};

}  // namespace quillmere::manifests
