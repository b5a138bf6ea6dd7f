/*
 * Declares the "core:tray" manifest as a default set and twenty-four single-command permissions,
 * tied together by the ManifestSource at the end.
 */
#pragma once

// The tray plugin's manifest: an allow- and a deny-permission for each of its 12 commands. No
// tray icon is configured; the manifest is there because the core default set takes it in.

#include "config/manifests/manifest_source.hpp"

namespace quillmere::manifests {

// Lists all twelve allow-permissions, in stored order, and no deny-permission, so the default set
// covers every tray command.
inline constexpr std::string_view tray_default_members[] = {
    "allow-new",
    "allow-get-by-id",
    "allow-remove-by-id",
    "allow-set-icon",
    "allow-set-menu",
    "allow-set-tooltip",
    "allow-set-title",
    "allow-set-visible",
    "allow-set-temp-dir-path",
    "allow-set-icon-as-template",
    "allow-set-icon-with-as-template",
    "allow-set-show-menu-on-left-click",
};

// Ascending byte order of identifier: the three "allow-set-icon" entries come shortest first
// because a prefix sorts first, and "allow-set-temp-dir-path" precedes "allow-set-title" and
// "allow-set-tooltip".
inline constexpr EntrySource tray_permissions[] = {
    {"allow-get-by-id", "get_by_id", ""},
    {"allow-new", "new", ""},
    {"allow-remove-by-id", "remove_by_id", ""},
    {"allow-set-icon", "set_icon", ""},
    {"allow-set-icon-as-template", "set_icon_as_template", ""},
    {"allow-set-icon-with-as-template", "set_icon_with_as_template", ""},
    {"allow-set-menu", "set_menu", ""},
    {"allow-set-show-menu-on-left-click", "set_show_menu_on_left_click", ""},
    {"allow-set-temp-dir-path", "set_temp_dir_path", ""},
    {"allow-set-title", "set_title", ""},
    {"allow-set-tooltip", "set_tooltip", ""},
    {"allow-set-visible", "set_visible", ""},
    {"deny-get-by-id", "", "get_by_id"},
    {"deny-new", "", "new"},
    {"deny-remove-by-id", "", "remove_by_id"},
    {"deny-set-icon", "", "set_icon"},
    {"deny-set-icon-as-template", "", "set_icon_as_template"},
    {"deny-set-icon-with-as-template", "", "set_icon_with_as_template"},
    {"deny-set-menu", "", "set_menu"},
    {"deny-set-show-menu-on-left-click", "", "set_show_menu_on_left_click"},
    {"deny-set-temp-dir-path", "", "set_temp_dir_path"},
    {"deny-set-title", "", "set_title"},
    {"deny-set-tooltip", "", "set_tooltip"},
    {"deny-set-visible", "", "set_visible"},
};

inline constexpr ManifestSource tray{"core:tray", tray_default_members, tray_permissions};

}  // namespace quillmere::manifests
