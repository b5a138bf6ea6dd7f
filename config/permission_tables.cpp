/*
 * Turns the compiled-in manifest sources and the main capability's grant keys into the runtime
 * records. Static asserts check at build time that the literal tables ascend strictly by key,
 * which also rules out duplicate keys. build_manifests copies each source into a
 * PluginPermissions, and build_main_window_grants gives every key one local grant limited to the
 * given window patterns.
 */
#include "config/permission_tables.hpp"

#include "config/main_capability.hpp"
#include "manifests/all.hpp"

#include <algorithm>
#include <ranges>

namespace quillmere {

namespace {

// constexpr so the static_asserts below can run it on the literal tables; an equal neighbouring
// pair fails, and a range of zero or one element passes.
template <class Range, class Key>
constexpr bool strictly_ascending(const Range& range, Key key) {
    for (std::size_t i = 1; i < std::size(range); ++i)
        if (!(key(range[i - 1]) < key(range[i]))) return false;
    return true;
}

// The tables are filled in ascending byte order of key; a slip in the literal data fails the build.
static_assert(strictly_ascending(manifests::all, [](const auto& m) { return m.key; }));
static_assert(std::ranges::all_of(manifests::all, [](const manifests::ManifestSource& m) {
    return strictly_ascending(m.permissions, [](const auto& e) { return e.identifier; });
}));
static_assert(strictly_ascending(main_window_grant_keys, [](std::string_view k) { return k; }));

PermissionEntry make_entry(const manifests::EntrySource& source) {
    PermissionEntry entry;
    entry.identifier = source.identifier;
    // An empty source command stands for none, so each entry ends with at most one allowed and one
    // denied command; scopes, platforms and version stay absent.
    if (!source.allowedCommand.empty()) entry.allowedCommands.push_back(source.allowedCommand);
    if (!source.deniedCommand.empty()) entry.deniedCommands.push_back(source.deniedCommand);
    return entry;
}

PluginPermissions make_manifest(const manifests::ManifestSource& source) {
    PluginPermissions manifest;
    // Every manifest gets a default group named "default" with an empty description and the
    // source's members in their given order.
    manifest.defaultGroup =
        PermissionGroup{"default", "", std::vector<std::string_view>(source.defaultMembers.begin(), source.defaultMembers.end())};
    for (const auto& entry : source.permissions) manifest.permissions.insert_or_assign(entry.identifier, make_entry(entry));
    return manifest;
}

}  // namespace

ManifestMap build_manifests() {
    ManifestMap map;
    for (const auto& source : manifests::all) map.insert_or_assign(source.key, make_manifest(source));
    return map;
}

std::expected<ResolvedGrants, std::string> build_main_window_grants(std::span<const std::string_view> window_patterns) {
    ResolvedGrants resolved;
    for (std::string_view key : main_window_grant_keys) {
        // Compiled per grant, from text: each grant owns its patterns.
        std::vector<CommandGrant> grants(1);
        grants[0].context = GrantContext::local();
        // An empty window_patterns leaves the grant with neither window nor webview patterns, so
        // findGrants never finds it applying.
        for (std::string_view text : window_patterns) {
            auto pattern = GlobPattern::compile(text);
            // The first pattern that fails to compile abandons every key, and its message becomes
            // the error text.
            if (!pattern) return std::unexpected(pattern.error().message());
            grants[0].windowPatterns.push_back(std::move(*pattern));
        }
        resolved.allowed.insert(key, std::move(grants));
    }
    return resolved;
}

}  // namespace quillmere
