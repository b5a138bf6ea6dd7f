#pragma once

#include <span>
#include <string_view>

// The main window's capability and the grant table it resolves to. The capability is resolved
// when the program is written, not at run time: only the grant keys below are compiled in, and
// the tests resolve the capability again to check them.
namespace quillmere {

struct Capability {
    bool local;  // pages of the application's own origin only
    std::span<const std::string_view> windows;
    std::span<const std::string_view> webviews;
    std::span<const std::string_view> permissions;
};

namespace capability_data {
inline constexpr std::string_view main_windows[] = {"main"};
inline constexpr std::string_view main_permissions[] = {
    "core:default",
    "core:window:allow-set-fullscreen",
};
}  // namespace capability_data

inline constexpr Capability main_capability{
    true, capability_data::main_windows, {}, capability_data::main_permissions};

/// The grant keys of window "main", in ascending byte order.
inline constexpr std::string_view main_window_grant_keys[] = {
    "plugin:window|activity_name",
    "plugin:window|available_monitors",
    "plugin:window|current_monitor",
    "plugin:window|cursor_position",
    "plugin:window|get_all_windows",
    "plugin:window|inner_position",
    "plugin:window|inner_size",
    "plugin:window|internal_toggle_maximize",
    "plugin:window|is_always_on_top",
    "plugin:window|is_closable",
    "plugin:window|is_decorated",
    "plugin:window|is_enabled",
    "plugin:window|is_focused",
    "plugin:window|is_fullscreen",
    "plugin:window|is_maximizable",
    "plugin:window|is_maximized",
    "plugin:window|is_minimizable",
    "plugin:window|is_minimized",
    "plugin:window|is_resizable",
    "plugin:window|is_visible",
    "plugin:window|monitor_from_point",
    "plugin:window|outer_position",
    "plugin:window|outer_size",
    "plugin:window|primary_monitor",
    "plugin:window|scale_factor",
    "plugin:window|scene_identifier",
    "plugin:window|set_fullscreen",
    "plugin:window|theme",
    "plugin:window|title",
};

}  // namespace quillmere
