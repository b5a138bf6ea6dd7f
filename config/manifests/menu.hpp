/*
 * Declares the "core:menu" manifest as two constant tables and the ManifestSource that spans them:
 * the default set as bare permission identifiers, and forty-four permissions, one allow- and one
 * deny-entry per command, each naming exactly one command.
 */
#pragma once

// The menu plugin's manifest: an allow- and a deny-permission for each of its 22 commands, on
// every platform.

#include "config/manifests/manifest_source.hpp"

namespace quillmere::manifests {

// All twenty-two allow-permissions are members, so the default set covers every menu command, and
// it names no deny-permission. The order is the stored order, not sorted, and is kept as written.
inline constexpr std::string_view menu_default_members[] = {
    "allow-new",
    "allow-append",
    "allow-prepend",
    "allow-insert",
    "allow-remove",
    "allow-remove-at",
    "allow-items",
    "allow-get",
    "allow-popup",
    "allow-create-default",
    "allow-set-as-app-menu",
    "allow-set-as-window-menu",
    "allow-text",
    "allow-set-text",
    "allow-is-enabled",
    "allow-set-enabled",
    "allow-set-accelerator",
    "allow-set-as-windows-menu-for-nsapp",
    "allow-set-as-help-menu-for-nsapp",
    "allow-is-checked",
    "allow-set-checked",
    "allow-set-icon",
};

// Sorted by byte value of identifier, which puts "allow-remove" before "allow-remove-at" and
// "allow-set-as-window-menu" before "allow-set-as-windows-menu-for-nsapp", since "-" sorts below
// "s"; an entry added out of this order breaks the ordering ManifestSource states.
inline constexpr EntrySource menu_permissions[] = {
    {"allow-append", "append", ""},
    {"allow-create-default", "create_default", ""},
    {"allow-get", "get", ""},
    {"allow-insert", "insert", ""},
    {"allow-is-checked", "is_checked", ""},
    {"allow-is-enabled", "is_enabled", ""},
    {"allow-items", "items", ""},
    {"allow-new", "new", ""},
    {"allow-popup", "popup", ""},
    {"allow-prepend", "prepend", ""},
    {"allow-remove", "remove", ""},
    {"allow-remove-at", "remove_at", ""},
    {"allow-set-accelerator", "set_accelerator", ""},
    {"allow-set-as-app-menu", "set_as_app_menu", ""},
    {"allow-set-as-help-menu-for-nsapp", "set_as_help_menu_for_nsapp", ""},
    {"allow-set-as-window-menu", "set_as_window_menu", ""},
    {"allow-set-as-windows-menu-for-nsapp", "set_as_windows_menu_for_nsapp", ""},
    {"allow-set-checked", "set_checked", ""},
    {"allow-set-enabled", "set_enabled", ""},
    {"allow-set-icon", "set_icon", ""},
    {"allow-set-text", "set_text", ""},
    {"allow-text", "text", ""},
    {"deny-append", "", "append"},
    {"deny-create-default", "", "create_default"},
    {"deny-get", "", "get"},
    {"deny-insert", "", "insert"},
    {"deny-is-checked", "", "is_checked"},
    {"deny-is-enabled", "", "is_enabled"},
    {"deny-items", "", "items"},
    {"deny-new", "", "new"},
    {"deny-popup", "", "popup"},
    {"deny-prepend", "", "prepend"},
    {"deny-remove", "", "remove"},
    {"deny-remove-at", "", "remove_at"},
    {"deny-set-accelerator", "", "set_accelerator"},
    {"deny-set-as-app-menu", "", "set_as_app_menu"},
    {"deny-set-as-help-menu-for-nsapp", "", "set_as_help_menu_for_nsapp"},
    {"deny-set-as-window-menu", "", "set_as_window_menu"},
    {"deny-set-as-windows-menu-for-nsapp", "", "set_as_windows_menu_for_nsapp"},
    {"deny-set-checked", "", "set_checked"},
    {"deny-set-enabled", "", "set_enabled"},
    {"deny-set-icon", "", "set_icon"},
    {"deny-set-text", "", "set_text"},
    {"deny-text", "", "text"},
};

// Both spans take their sizes from the arrays, so adding an entry to either table needs no count
// changed here.
inline constexpr ManifestSource menu{"core:menu", menu_default_members, menu_permissions};

}  // namespace quillmere::manifests
