#pragma once

#include "shell/invocation.hpp"
#include "config/permission_authority.hpp"

#include <string>
#include <string_view>

namespace quillmere::shell {

/// Where the shell sends a command name.
struct CommandRoute {
    enum class Kind { refused, plugin, application };
    Kind kind = Kind::refused;
    std::string plugin;  // for a plugin command: the plugin's name
    std::string command;  // for a plugin command: the part after the bar; else the whole name
    std::string error;  // for a refusal: the text the page receives
};

/// The page's origin as the authority sees it: the app's own, or the remote address.
PageOrigin page_origin(const CallerContext& caller) noexcept;

/// Decides a command: every name the authority wants a grant for ("plugin:" names, and any name
/// from a page outside the app's origin) must find an applying grant, or it is refused with
/// "Command <name> not allowed by ACL"; granted plugin names go to their plugin, other names to the
/// application's command handler.
CommandRoute route_command(std::string_view name, const CallerContext& caller, const PermissionAuthority& authority);

}  // namespace quillmere::shell
