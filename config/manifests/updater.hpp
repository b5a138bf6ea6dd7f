#pragma once

// The update plugin's manifest. No window is granted any of it: the update runs natively.

#include "config/manifests/manifest_source.hpp"

namespace quillmere::manifests {

inline constexpr std::string_view updater_default_members[] = {
    "allow-check",
    "allow-download",
    "allow-install",
    "allow-download-and-install",
};

inline constexpr EntrySource updater_permissions[] = {
    {"allow-check", "check", ""},
    {"allow-download", "download", ""},
    {"allow-download-and-install", "download_and_install", ""},
    {"allow-install", "install", ""},
    {"deny-check", "", "check"},
    {"deny-download", "", "download"},
    {"deny-download-and-install", "", "download_and_install"},
    {"deny-install", "", "install"},
};

inline constexpr ManifestSource updater{"updater", updater_default_members, updater_permissions};

}  // namespace quillmere::manifests
