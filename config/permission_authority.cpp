/*
 * Answers permission questions from a ResolvedGrants fixed at construction, where make rejects any
 * grant list longer than 64 so that findGrants can mark the applying grants in one 64-bit mask.
 * findGrants looks at the denied table before the allowed one, and the free functions shape the
 * refusal and not-found texts sent back to the page.
 */
#include "config/permission_authority.hpp"

#include <algorithm>

namespace quillmere {

// Both tables are checked, the denied one included, although only allowed lists are turned into
// masks below; a single key with 65 grants fails the whole build.
std::expected<PermissionAuthority, std::string> PermissionAuthority::make(ManifestMap manifests, ResolvedGrants resolved) {
    for (const GrantTable* table : {&resolved.allowed, &resolved.denied})
        for (const auto& [key, grants] : *table)
            if (grants.size() > ApplyingGrants::max_grants_per_key)
                return std::unexpected("too many grants under " + std::string(key));
    return PermissionAuthority(std::move(manifests), std::move(resolved));
}

namespace {
bool any_matches(const std::vector<GlobPattern>& patterns, std::string_view label) noexcept {
    return std::any_of(patterns.begin(), patterns.end(), [label](const GlobPattern& pattern) { return pattern.matches(label); });
}
}  // namespace

std::optional<ApplyingGrants> PermissionAuthority::findGrants(std::string_view grant_key, std::string_view window_label,
                                                              std::string_view webview_label, PageOrigin origin) const noexcept {
    // A denial refuses by page context alone; its window and webview patterns are not consulted
    // here.
    if (const auto* denied = resolved_.denied.find(grant_key))
        for (const CommandGrant& grant : *denied)
            if (grant.context.matches(origin)) return std::nullopt;

    const auto* allowed = resolved_.allowed.find(grant_key);
    if (allowed == nullptr) return std::nullopt;
    std::uint64_t mask = 0;
    for (std::size_t i = 0; i < allowed->size(); ++i) {
        const CommandGrant& grant = (*allowed)[i];
        if (!grant.context.matches(origin)) continue;
        // Bit i marks grant i of the list: if of three allowed grants only grants 0 and 2 match,
        // the mask is 0b101 and ApplyingGrants reports size 2. A grant with no window and no
        // webview patterns never applies.
        if (any_matches(grant.webviewPatterns, webview_label) || any_matches(grant.windowPatterns, window_label))
            mask |= std::uint64_t{1} << i;
    }
    if (mask == 0) return std::nullopt;
    return ApplyingGrants(*allowed, mask);
}

bool PermissionAuthority::needsGrant(std::string_view command, PageOrigin origin) const noexcept {
    // A local page calling an application command is exempt only while the application declares no
    // manifest of its own.
    return is_plugin_command(command) || resolved_.hasApplicationManifest || origin.kind != PageOrigin::Kind::Local;
}

std::string_view plugin_command_part(std::string_view name) noexcept {
    if (!is_plugin_command(name)) return name;
    // "plugin:window|set_fullscreen" gives "set_fullscreen"; a plugin name without a bar comes
    // back whole.
    const auto bar = name.find('|');
    return bar == std::string_view::npos ? name : name.substr(bar + 1);
}

std::string acl_refusal_text(std::string_view grant_key) { return "Command " + std::string(grant_key) + " not allowed by ACL"; }

std::string command_not_found_text(std::string_view name) {
    return "Command " + std::string(plugin_command_part(name)) + " not found";
}

}  // namespace quillmere
