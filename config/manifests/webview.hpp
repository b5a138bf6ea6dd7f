/*
 * Declares the "core:webview" manifest: thirty-six permissions that each allow or deny one of the
 * eighteen webview commands, and a default set much narrower than the command list.
 */
#pragma once

// The webview plugin's manifest: an allow- and a deny-permission for each of its 18 commands.

#include "config/manifests/manifest_source.hpp"

namespace quillmere::manifests {

// Only four of the eighteen allow-permissions are members, queries and the devtools toggle;
// creating, reparenting, closing, zooming, printing and clearing browsing data stay outside, so
// the "core:webview:default" member of the core default set does not take them in.
inline constexpr std::string_view webview_default_members[] = {
    "allow-get-all-webviews",
    "allow-webview-position",
    "allow-webview-size",
    "allow-internal-toggle-devtools",
};

// Ascending byte order of identifier, allow-entries first; "allow-create-webview" precedes
// "allow-create-webview-window" as its prefix, and each deny-entry repeats its allow-entry's
// command in deniedCommand with allowedCommand empty.
inline constexpr EntrySource webview_permissions[] = {
    {"allow-clear-all-browsing-data", "clear_all_browsing_data", ""},
    {"allow-create-webview", "create_webview", ""},
    {"allow-create-webview-window", "create_webview_window", ""},
    {"allow-get-all-webviews", "get_all_webviews", ""},
    {"allow-internal-toggle-devtools", "internal_toggle_devtools", ""},
    {"allow-print", "print", ""},
    {"allow-reparent", "reparent", ""},
    {"allow-set-webview-auto-resize", "set_webview_auto_resize", ""},
    {"allow-set-webview-background-color", "set_webview_background_color", ""},
    {"allow-set-webview-focus", "set_webview_focus", ""},
    {"allow-set-webview-position", "set_webview_position", ""},
    {"allow-set-webview-size", "set_webview_size", ""},
    {"allow-set-webview-zoom", "set_webview_zoom", ""},
    {"allow-webview-close", "webview_close", ""},
    {"allow-webview-hide", "webview_hide", ""},
    {"allow-webview-position", "webview_position", ""},
    {"allow-webview-show", "webview_show", ""},
    {"allow-webview-size", "webview_size", ""},
    {"deny-clear-all-browsing-data", "", "clear_all_browsing_data"},
    {"deny-create-webview", "", "create_webview"},
    {"deny-create-webview-window", "", "create_webview_window"},
    {"deny-get-all-webviews", "", "get_all_webviews"},
    {"deny-internal-toggle-devtools", "", "internal_toggle_devtools"},
    {"deny-print", "", "print"},
    {"deny-reparent", "", "reparent"},
    {"deny-set-webview-auto-resize", "", "set_webview_auto_resize"},
    {"deny-set-webview-background-color", "", "set_webview_background_color"},
    {"deny-set-webview-focus", "", "set_webview_focus"},
    {"deny-set-webview-position", "", "set_webview_position"},
    {"deny-set-webview-size", "", "set_webview_size"},
    {"deny-set-webview-zoom", "", "set_webview_zoom"},
    {"deny-webview-close", "", "webview_close"},
    {"deny-webview-hide", "", "webview_hide"},
    {"deny-webview-position", "", "webview_position"},
    {"deny-webview-show", "", "webview_show"},
    {"deny-webview-size", "", "webview_size"},
};

inline constexpr ManifestSource webview{"core:webview", webview_default_members, webview_permissions};

}  // namespace quillmere::manifests
