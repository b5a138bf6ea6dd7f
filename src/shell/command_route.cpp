/*
 * Turns a command name and its caller into a route: the permission authority is asked first, and
 * only a name it lets through is split into plugin and command or passed whole to the application.
 */
#include "shell/command_route.hpp"

namespace quillmere::shell {

PageOrigin page_origin(const CallerContext& caller) noexcept {
    return caller.app_origin ? PageOrigin::local() : PageOrigin::remote(caller.page_url);
}

CommandRoute route_command(std::string_view name, const CallerContext& caller, const PermissionAuthority& authority) {
    CommandRoute route;
    const PageOrigin origin = page_origin(caller);
    // The authority's tables never change after start-up, so the lookup needs no lock.
    if (authority.needsGrant(name, origin) && !authority.findGrants(name, caller.window_label, caller.webview_label, origin)) {
        route.error = acl_refusal_text(name);
        return route;
    }
    if (is_plugin_command(name)) {
        // For "plugin:window|close" the plugin is "window"; with no bar, the whole rest is the
        // plugin name.
        const std::string_view rest = name.substr(std::string_view("plugin:").size());
        route.kind = CommandRoute::Kind::plugin;
        route.plugin = std::string(rest.substr(0, rest.find('|')));
        route.command = std::string(plugin_command_part(name));
        return route;
    }
    route.kind = CommandRoute::Kind::application;
    route.command = std::string(name);
    return route;
}

}  // namespace quillmere::shell
