#pragma once

#include "config/glob_pattern.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The records of the permission model. Texts are views of compiled-in constants, which live as
// long as the program; everything else is owned by the record.
namespace quillmere {

enum class Platform : std::uint8_t { Linux, Macos, Windows, Android, Ios };

/// One permission of a manifest.
struct PermissionEntry {
    std::string_view identifier;
    std::optional<std::string_view> description;
    std::vector<std::string_view> allowedCommands;
    std::vector<std::string_view> deniedCommands;
    std::optional<std::vector<nlohmann::json>> allowedScopes;
    std::optional<std::vector<nlohmann::json>> deniedScopes;
    std::optional<std::vector<Platform>> platforms;  // none: every platform
    std::optional<std::uint64_t> version;  // never zero when present
};

/// A named set of permissions. A member without a colon names an entry of the same manifest;
/// "<manifest key>:<identifier>" names a group or entry of another one.
struct PermissionGroup {
    std::string_view identifier;
    std::string_view description;  // present, possibly empty
    std::vector<std::string_view> members;  // stored order, not sorted
};

/// One plugin's permission manifest.
struct PluginPermissions {
    std::optional<PermissionGroup> defaultGroup;
    std::map<std::string_view, PermissionEntry, std::less<>> permissions;
    std::map<std::string_view, PermissionGroup, std::less<>> groups;
    std::optional<nlohmann::json> globalScopeSchema;
};

/// Manifest key ("core", "core:window", "updater") to manifest, in byte order of key.
using ManifestMap = std::map<std::string_view, PluginPermissions, std::less<>>;

/// Where the calling page comes from: the application's own origin, or a remote URL.
struct PageOrigin {
    enum class Kind : std::uint8_t { Local, Remote };
    Kind kind = Kind::Local;
    std::string_view url;  // Remote only

    static constexpr PageOrigin local() noexcept { return {}; }
    static constexpr PageOrigin remote(std::string_view url) noexcept { return {Kind::Remote, url}; }
};

/// Which pages a grant covers: local pages, or remote pages whose URL matches a pattern.
class GrantContext {
public:
    static GrantContext local() { return GrantContext{}; }
    /// A remote context; grants made from one capability share its compiled pattern.
    static GrantContext remote(std::shared_ptr<const GlobPattern> url_pattern) {
        GrantContext context;
        context.url_pattern_ = std::move(url_pattern);
        return context;
    }

    bool is_local() const noexcept { return url_pattern_ == nullptr; }
    /// The remote URL pattern; null for a local context.
    const GlobPattern* url_pattern() const noexcept { return url_pattern_.get(); }
    bool matches(PageOrigin origin) const noexcept;

private:
    std::shared_ptr<const GlobPattern> url_pattern_;
};

/// One resolved grant of a command.
struct CommandGrant {
    GrantContext context;
    std::vector<GlobPattern> windowPatterns;
    std::vector<GlobPattern> webviewPatterns;
    std::optional<std::uint64_t> scopeId;
};

/// Grant key ("plugin:window|set_fullscreen") to its list of grants, in byte order of key.
/// A sorted flat table: lookups are a binary search over views and never allocate.
class GrantTable {
public:
    using Row = std::pair<std::string_view, std::vector<CommandGrant>>;

    /// Inserts under a key, replacing the list already there.
    void insert(std::string_view key, std::vector<CommandGrant> grants);
    /// The list under exactly this key, or null.
    const std::vector<CommandGrant>* find(std::string_view key) const noexcept;

    std::size_t size() const noexcept { return rows_.size(); }
    bool empty() const noexcept { return rows_.empty(); }
    auto begin() const noexcept { return rows_.begin(); }
    auto end() const noexcept { return rows_.end(); }

private:
    std::vector<Row> rows_;
};

/// The scope values that grants hand to their commands.
struct ScopeValues {
    std::vector<nlohmann::json> allowed;
    std::vector<nlohmann::json> denied;
};

/// What the capabilities of the application resolve to.
struct ResolvedGrants {
    GrantTable allowed;
    GrantTable denied;
    std::map<std::uint64_t, ScopeValues> commandScopes;
    std::map<std::string, ScopeValues, std::less<>> globalScopes;
    bool hasApplicationManifest = false;
};

/// The grants of one key that apply to a call: a view of the key's list with one bit per grant.
class ApplyingGrants {
public:
    static constexpr std::size_t max_grants_per_key = 64;

    ApplyingGrants(const std::vector<CommandGrant>& list, std::uint64_t mask) noexcept : list_(&list), mask_(mask) {}

    std::size_t size() const noexcept;
    /// Calls fn(grant) for each applying grant, in list order.
    template <class Fn>
    void for_each(Fn&& fn) const {
        for (std::size_t i = 0; i < list_->size(); ++i)
            if (mask_ & (std::uint64_t{1} << i)) fn((*list_)[i]);
    }

private:
    const std::vector<CommandGrant>* list_;
    std::uint64_t mask_;
};

}  // namespace quillmere
