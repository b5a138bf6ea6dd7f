#pragma once

#include "config/permission_model.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere {

/// Decides which plugin commands a page may call. Built once, read-only afterwards.
class PermissionAuthority {
public:
    /// Fails when a key's list of grants is longer than ApplyingGrants can describe.
    static std::expected<PermissionAuthority, std::string> make(ManifestMap manifests, ResolvedGrants resolved);

    /// The grants of `grant_key` that apply to the calling window, webview and page origin, or
    /// nothing, which is a refusal. A denial whose context matches the page refuses first.
    /// Allocation-free.
    std::optional<ApplyingGrants> findGrants(std::string_view grant_key, std::string_view window_label,
                                             std::string_view webview_label, PageOrigin origin) const noexcept;

    /// Whether a command by this name must find a grant before it runs: every "plugin:" command,
    /// and the application's own commands when they come from another origin (or when the
    /// application declares permissions of its own).
    bool needsGrant(std::string_view command, PageOrigin origin) const noexcept;

    const ManifestMap& manifests() const noexcept { return manifests_; }
    const GrantTable& allowedGrants() const noexcept { return resolved_.allowed; }
    const GrantTable& deniedGrants() const noexcept { return resolved_.denied; }
    const std::map<std::uint64_t, ScopeValues>& commandScopes() const noexcept { return resolved_.commandScopes; }
    const std::map<std::string, ScopeValues, std::less<>>& globalScopes() const noexcept { return resolved_.globalScopes; }
    bool hasApplicationManifest() const noexcept { return resolved_.hasApplicationManifest; }

private:
    PermissionAuthority(ManifestMap manifests, ResolvedGrants resolved)
        : manifests_(std::move(manifests)), resolved_(std::move(resolved)) {}

    ManifestMap manifests_;
    ResolvedGrants resolved_;
};

/// Whether a command name is a plugin command ("plugin:<plugin>|<command>").
constexpr bool is_plugin_command(std::string_view name) noexcept { return name.starts_with("plugin:"); }

/// The command part of a plugin command's name (after the "|"); other names unchanged.
std::string_view plugin_command_part(std::string_view name) noexcept;

/// The page's answer to a refused command: "Command <grant key> not allowed by ACL".
std::string acl_refusal_text(std::string_view grant_key);

/// The page's answer to an allowed command that nothing takes: "Command <command> not found",
/// where a plugin command is named by its part after the "|".
std::string command_not_found_text(std::string_view name);

}  // namespace quillmere
