/*
 * Declares the "core:path" manifest: each of the eight allow-permissions is in the default set,
 * and the sixteen permissions each allow or deny one path command.
 */
#pragma once

// The path plugin's manifest: an allow- and a deny-permission for each of its 8 commands.

#include "config/manifests/manifest_source.hpp"

namespace quillmere::manifests {

inline constexpr std::string_view path_default_members[] = {
    "allow-resolve-directory", "allow-resolve", "allow-normalize", "allow-join",
    "allow-dirname",           "allow-extname", "allow-basename",  "allow-is-absolute",
};

// Sorted by identifier, so "allow-resolve" precedes "allow-resolve-directory" as its prefix; the
// two-per-row layout does not change the array order.
inline constexpr EntrySource path_permissions[] = {
    {"allow-basename", "basename", ""}, {"allow-dirname", "dirname", ""},
    {"allow-extname", "extname", ""},   {"allow-is-absolute", "is_absolute", ""},
    {"allow-join", "join", ""},         {"allow-normalize", "normalize", ""},
    {"allow-resolve", "resolve", ""},   {"allow-resolve-directory", "resolve_directory", ""},
    {"deny-basename", "", "basename"},  {"deny-dirname", "", "dirname"},
    {"deny-extname", "", "extname"},    {"deny-is-absolute", "", "is_absolute"},
    {"deny-join", "", "join"},          {"deny-normalize", "", "normalize"},
    {"deny-resolve", "", "resolve"},    {"deny-resolve-directory", "", "resolve_directory"},
};

inline constexpr ManifestSource path{"core:path", path_default_members, path_permissions};

}  // namespace quillmere::manifests
