/*
 * Declares the "core:app" manifest as constant tables: a stored default set and one EntrySource
 * per permission, each allowing or denying a single command. The default set lists bare permission
 * identifiers, and each of them is an entry of app_permissions.
 */
#pragma once

// The app plugin's manifest: an allow- and a deny-permission for each of its 15 commands.
// "tabletop_shell_version" is the query of the version of the desktop shell layer, which is named
// after that layer, the tabletop shell.

#include "config/manifests/manifest_source.hpp"

namespace quillmere::manifests {

// Eight of the fifteen allow-permissions, in stored order rather than sorted; the seven left out,
// such as app_hide, set_app_theme and remove_data_store, and every deny-permission are not members
// of the default set.
inline constexpr std::string_view app_default_members[] = {
    "allow-version",
    "allow-name",
    "allow-tabletop-shell-version",
    "allow-identifier",
    "allow-bundle-type",
    "allow-register-listener",
    "allow-remove-listener",
    "allow-supports-multiple-windows",
};

// Kept in ascending byte order of identifier, so every "allow-" entry comes before every "deny-"
// entry; each identifier is its command name with underscores turned into hyphens and the prefix
// added.
inline constexpr EntrySource app_permissions[] = {
    {"allow-app-hide", "app_hide", ""},
    {"allow-app-show", "app_show", ""},
    {"allow-bundle-type", "bundle_type", ""},
    {"allow-default-window-icon", "default_window_icon", ""},
    {"allow-fetch-data-store-identifiers", "fetch_data_store_identifiers", ""},
    {"allow-identifier", "identifier", ""},
    {"allow-name", "name", ""},
    {"allow-register-listener", "register_listener", ""},
    {"allow-remove-data-store", "remove_data_store", ""},
    {"allow-remove-listener", "remove_listener", ""},
    {"allow-set-app-theme", "set_app_theme", ""},
    {"allow-set-dock-visibility", "set_dock_visibility", ""},
    {"allow-supports-multiple-windows", "supports_multiple_windows", ""},
    {"allow-tabletop-shell-version", "tabletop_shell_version", ""},
    {"allow-version", "version", ""},
    {"deny-app-hide", "", "app_hide"},
    {"deny-app-show", "", "app_show"},
    {"deny-bundle-type", "", "bundle_type"},
    {"deny-default-window-icon", "", "default_window_icon"},
    {"deny-fetch-data-store-identifiers", "", "fetch_data_store_identifiers"},
    {"deny-identifier", "", "identifier"},
    {"deny-name", "", "name"},
    {"deny-register-listener", "", "register_listener"},
    {"deny-remove-data-store", "", "remove_data_store"},
    {"deny-remove-listener", "", "remove_listener"},
    {"deny-set-app-theme", "", "set_app_theme"},
    {"deny-set-dock-visibility", "", "set_dock_visibility"},
    {"deny-supports-multiple-windows", "", "supports_multiple_windows"},
    {"deny-tabletop-shell-version", "", "tabletop_shell_version"},
    {"deny-version", "", "version"},
};

inline constexpr ManifestSource app{"core:app", app_default_members, app_permissions};

}  // namespace quillmere::manifests
