/*
 * Checks the permission manifests and the allowed-grant table held by the shared test context's
 * permission authority. Manifests are walked in stored order for their entry counts and default
 * sets, each entry is checked against the allow-/deny- naming rule, and selected entries are
 * looked up directly. The grant keys are then compared with a literal list and with the program's
 * main_window_grant_keys. Last, CapabilityResolver expands main_capability through the manifests,
 * replacing sets by their members, and the keys it derives must equal the stored keys in order.
 */
#include "config/main_capability.hpp"
#include "test_context.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace quillmere {
namespace {

using testing::built_context;

// Shortcut to the manifest map of the shared context's authority.
const ManifestMap& manifests() { return built_context().permissionAuthority.manifests(); }

// Returns the member references of a manifest's default set, or an empty list when the manifest
// has none.
std::vector<std::string_view> default_members(std::string_view manifest_key) {
    const auto& manifest = manifests().at(manifest_key);
    return manifest.defaultGroup ? manifest.defaultGroup->members : std::vector<std::string_view>{};
}

TEST(ManifestTables, ManifestKeysInOrderWithTheirEntryCounts) {
    // Every count is even because each command has an allow- and a deny- entry; for example,
    // core:app's 30 entries cover 15 commands. core holds no entries of its own.
    const std::vector<std::pair<std::string_view, std::size_t>> expected = {
        {"core", 0},          {"core:app", 30},     {"core:event", 8},     {"core:image", 10},
        {"core:menu", 44},    {"core:path", 16},    {"core:resources", 2}, {"core:tray", 24},
        {"core:webview", 36}, {"core:window", 156}, {"updater", 8},
    };
    std::vector<std::pair<std::string_view, std::size_t>> actual;
    // Iterating the map yields keys in its stored order, which must match the list above exactly.
    for (const auto& [key, manifest] : manifests()) actual.emplace_back(key, manifest.permissions.size());
    EXPECT_EQ(actual, expected);
}

TEST(ManifestTables, DefaultSetsKeepTheirListedOrder) {
    // The core set names other manifests' default sets with full references, while all other
    // members are bare identifiers in their own manifest. updater:default appears in no list here,
    // so the core default does not reach the updater.
    const std::map<std::string_view, std::vector<std::string_view>> expected = {
        {"core",
         {"core:path:default", "core:event:default", "core:window:default", "core:webview:default", "core:app:default",
          "core:image:default", "core:resources:default", "core:menu:default", "core:tray:default"}},
        {"core:app",
         {"allow-version", "allow-name", "allow-tabletop-shell-version", "allow-identifier", "allow-bundle-type",
          "allow-register-listener", "allow-remove-listener", "allow-supports-multiple-windows"}},
        {"core:event", {"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"}},
        {"core:image", {"allow-new", "allow-from-bytes", "allow-from-path", "allow-rgba", "allow-size"}},
        {"core:menu",
         {"allow-new",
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
          "allow-set-icon"}},
        {"core:path",
         {"allow-resolve-directory", "allow-resolve", "allow-normalize", "allow-join", "allow-dirname", "allow-extname",
          "allow-basename", "allow-is-absolute"}},
        {"core:resources", {"allow-close"}},
        {"core:tray",
         {"allow-new", "allow-get-by-id", "allow-remove-by-id", "allow-set-icon", "allow-set-menu", "allow-set-tooltip",
          "allow-set-title", "allow-set-visible", "allow-set-temp-dir-path", "allow-set-icon-as-template",
          "allow-set-icon-with-as-template", "allow-set-show-menu-on-left-click"}},
        {"core:webview",
         {"allow-get-all-webviews", "allow-webview-position", "allow-webview-size", "allow-internal-toggle-devtools"}},
        {"core:window", {"allow-get-all-windows",    "allow-scale-factor",
                         "allow-inner-position",     "allow-outer-position",
                         "allow-inner-size",         "allow-outer-size",
                         "allow-is-fullscreen",      "allow-is-minimized",
                         "allow-is-maximized",       "allow-is-focused",
                         "allow-is-decorated",       "allow-is-resizable",
                         "allow-is-maximizable",     "allow-is-minimizable",
                         "allow-is-closable",        "allow-is-visible",
                         "allow-is-enabled",         "allow-title",
                         "allow-current-monitor",    "allow-primary-monitor",
                         "allow-monitor-from-point", "allow-available-monitors",
                         "allow-cursor-position",    "allow-theme",
                         "allow-is-always-on-top",   "allow-activity-name",
                         "allow-scene-identifier",   "allow-internal-toggle-maximize"}},
        {"updater", {"allow-check", "allow-download", "allow-install", "allow-download-and-install"}},
    };
    // Equal sizes make sure the loop over the expected map leaves no manifest unchecked.
    ASSERT_EQ(manifests().size(), expected.size());
    for (const auto& [key, members] : expected) {
        SCOPED_TRACE(key);
        const auto& manifest = manifests().at(key);
        ASSERT_TRUE(manifest.defaultGroup.has_value());
        EXPECT_EQ(manifest.defaultGroup->identifier, "default");
        EXPECT_EQ(manifest.defaultGroup->description, "");
        EXPECT_EQ(manifest.defaultGroup->members, members);
        // No manifest has named sets besides its default, nor a global scope schema.
        EXPECT_TRUE(manifest.groups.empty());
        EXPECT_FALSE(manifest.globalScopeSchema.has_value());
    }
}

// Turns a command's underscores into hyphens, the spelling permission identifiers use; for
// example, set_icon_with_as_template becomes set-icon-with-as-template.
std::string hyphenated(std::string_view command) {
    std::string out(command);
    std::ranges::replace(out, '_', '-');
    return out;
}

// Every entry names one command and is named after it; every command has both entries.
TEST(ManifestTables, EveryEntryFollowsTheRule) {
    for (const auto& [key, manifest] : manifests()) {
        SCOPED_TRACE(key);
        std::set<std::string_view> allowed, denied;
        for (const auto& [identifier, entry] : manifest.permissions) {
            SCOPED_TRACE(identifier);
            EXPECT_EQ(entry.identifier, identifier);
            // No entry carries a description, scopes, platforms or a version; only its command
            // lists are filled.
            EXPECT_FALSE(entry.description || entry.allowedScopes || entry.deniedScopes || entry.platforms || entry.version);
            if (identifier.starts_with("allow-")) {
                ASSERT_EQ(entry.allowedCommands.size(), 1u);
                EXPECT_TRUE(entry.deniedCommands.empty());
                // For example, the command bundle_type must be filed as allow-bundle-type.
                EXPECT_EQ("allow-" + hyphenated(entry.allowedCommands[0]), identifier);
                allowed.insert(entry.allowedCommands[0]);
            } else {
                // Anything not allowed must be a denial, and this ASSERT ends the test if another
                // prefix shows up.
                ASSERT_TRUE(identifier.starts_with("deny-"));
                ASSERT_EQ(entry.deniedCommands.size(), 1u);
                EXPECT_TRUE(entry.allowedCommands.empty());
                EXPECT_EQ("deny-" + hyphenated(entry.deniedCommands[0]), identifier);
                denied.insert(entry.deniedCommands[0]);
            }
        }
        // The two sets hold the commands seen on each side, so every allowed command must also be
        // denied and the other way round.
        EXPECT_EQ(allowed, denied);
        // core:resources, for one, has 2 entries for its single command close.
        EXPECT_EQ(allowed.size() * 2, manifest.permissions.size());  // no command named twice
        if (key != "core")  // the aggregate's members name other manifests' sets
            for (std::string_view member : default_members(key)) {
                SCOPED_TRACE(member);
                EXPECT_TRUE(member.starts_with("allow-"));
                EXPECT_TRUE(manifest.permissions.contains(member));
            }
    }
}

TEST(ManifestTables, EntriesLookedUpByIdentifier) {
    const auto& window = manifests().at("core:window");
    const auto& deny_close = window.permissions.at("deny-close");
    EXPECT_TRUE(deny_close.allowedCommands.empty());
    // The deny entry carries the command with underscores, as the page sends it.
    EXPECT_EQ(deny_close.deniedCommands, (std::vector<std::string_view>{"close"}));
    const auto& deny_fullscreen = window.permissions.at("deny-set-fullscreen");
    EXPECT_EQ(deny_fullscreen.deniedCommands, (std::vector<std::string_view>{"set_fullscreen"}));
    EXPECT_EQ(window.permissions.at("allow-internal-toggle-maximize").allowedCommands,
              (std::vector<std::string_view>{"internal_toggle_maximize"}));

    // Identifiers are per manifest: the same identifier names a different command in each.
    struct Case {
        std::string_view manifest, identifier;
        std::vector<std::string_view> allowed, denied;
    };
    const Case cases[] = {
        {"core:resources", "deny-close", {}, {"close"}},
        {"core:resources", "allow-close", {"close"}, {}},
        {"core:tray", "allow-set-icon", {"set_icon"}, {}},
        {"core:menu", "allow-set-icon", {"set_icon"}, {}},
        {"core:tray", "allow-set-icon-with-as-template", {"set_icon_with_as_template"}, {}},
        {"core:webview", "deny-print", {}, {"print"}},
        {"core:menu", "deny-popup", {}, {"popup"}},
        {"core:app", "deny-version", {}, {"version"}},
        {"core:event", "allow-emit", {"emit"}, {}},
        {"core:event", "allow-emit-to", {"emit_to"}, {}},
        {"updater", "allow-download-and-install", {"download_and_install"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.manifest) + ":" + std::string(c.identifier));
        // Lookup goes first by manifest, then by identifier within it.
        const auto& entry = manifests().at(c.manifest).permissions.at(c.identifier);
        EXPECT_EQ(entry.allowedCommands, c.allowed);
        EXPECT_EQ(entry.deniedCommands, c.denied);
    }
    // The permission identifiers use hyphens; nothing is filed under the command's own spelling.
    EXPECT_FALSE(manifests().at("core:app").permissions.contains("allow-bundle_type"));
}

// Grant keys have the form plugin:<plugin>|<command> and are stored sorted by their bytes.
TEST(GrantTables, KeysInByteOrderPerPlugin) {
    const GrantTable& table = built_context().permissionAuthority.allowedGrants();
    std::vector<std::string_view> keys;
    std::map<std::string_view, std::size_t> per_plugin;
    for (const auto& [key, grants] : table) {
        keys.push_back(key);
        // "plugin:" is 7 bytes, so the plugin name runs from byte 7 up to the '|'. In
        // plugin:app|name the '|' is at byte 10, so substr(7, 3) gives app.
        ++per_plugin[key.substr(7, key.find('|') - 7)];
    }
    EXPECT_TRUE(std::ranges::is_sorted(keys));
    ASSERT_EQ(keys.size(), 93u);
    EXPECT_EQ(keys.front(), "plugin:app|bundle_type");
    EXPECT_EQ(keys.back(), "plugin:window|title");
    // The counts add up to 93 and equal the sizes of the plugins' default sets, except window: its
    // 29 keys are the 28 members of core:window's default set plus set_fullscreen.
    const std::map<std::string_view, std::size_t> expected = {
        {"app", 8},       {"event", 4}, {"image", 5},   {"menu", 22},   {"path", 8},
        {"resources", 1}, {"tray", 12}, {"webview", 4}, {"window", 29},
    };
    EXPECT_EQ(per_plugin, expected);
    // The stored keys must equal the program's own main_window_grant_keys, entry for entry.
    EXPECT_EQ(keys, std::vector<std::string_view>(std::begin(main_window_grant_keys), std::end(main_window_grant_keys)));

    // All 93, first to last, written out apart from the program's own table.
    const std::vector<std::string_view> all = {
        "plugin:app|bundle_type",
        "plugin:app|identifier",
        "plugin:app|name",
        "plugin:app|register_listener",
        "plugin:app|remove_listener",
        "plugin:app|supports_multiple_windows",
        "plugin:app|tabletop_shell_version",
        "plugin:app|version",
        "plugin:event|emit",
        "plugin:event|emit_to",
        "plugin:event|listen",
        "plugin:event|unlisten",
        "plugin:image|from_bytes",
        "plugin:image|from_path",
        "plugin:image|new",
        "plugin:image|rgba",
        "plugin:image|size",
        "plugin:menu|append",
        "plugin:menu|create_default",
        "plugin:menu|get",
        "plugin:menu|insert",
        "plugin:menu|is_checked",
        "plugin:menu|is_enabled",
        "plugin:menu|items",
        "plugin:menu|new",
        "plugin:menu|popup",
        "plugin:menu|prepend",
        "plugin:menu|remove",
        "plugin:menu|remove_at",
        "plugin:menu|set_accelerator",
        "plugin:menu|set_as_app_menu",
        "plugin:menu|set_as_help_menu_for_nsapp",
        "plugin:menu|set_as_window_menu",
        "plugin:menu|set_as_windows_menu_for_nsapp",
        "plugin:menu|set_checked",
        "plugin:menu|set_enabled",
        "plugin:menu|set_icon",
        "plugin:menu|set_text",
        "plugin:menu|text",
        "plugin:path|basename",
        "plugin:path|dirname",
        "plugin:path|extname",
        "plugin:path|is_absolute",
        "plugin:path|join",
        "plugin:path|normalize",
        "plugin:path|resolve",
        "plugin:path|resolve_directory",
        "plugin:resources|close",
        "plugin:tray|get_by_id",
        "plugin:tray|new",
        "plugin:tray|remove_by_id",
        "plugin:tray|set_icon",
        "plugin:tray|set_icon_as_template",
        "plugin:tray|set_icon_with_as_template",
        "plugin:tray|set_menu",
        "plugin:tray|set_show_menu_on_left_click",
        "plugin:tray|set_temp_dir_path",
        "plugin:tray|set_title",
        "plugin:tray|set_tooltip",
        "plugin:tray|set_visible",
        "plugin:webview|get_all_webviews",
        "plugin:webview|internal_toggle_devtools",
        "plugin:webview|webview_position",
        "plugin:webview|webview_size",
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
    // Comparing with a list written out by hand catches any change that would alter the table and
    // main_window_grant_keys alike.
    EXPECT_EQ(keys, all);
}

// Resolves a capability the way the build did: sets are replaced by their members, recursively,
// and each allowed command of the resulting entries gives "plugin:<plugin>|<command>".
class CapabilityResolver {
public:
    // Keeps a reference to the manifest map, which must outlive the resolver.
    explicit CapabilityResolver(const ManifestMap& manifests) : manifests_(manifests) {}

    // Each reference is split at its last colon, since manifest keys contain colons too; for
    // example, core:window:default gives manifest core:window and identifier default. Keys build
    // up in keys_ across calls, so one resolver serves one capability.
    std::set<std::string> resolve(const Capability& capability) {
        for (std::string_view reference : capability.permissions) {
            const auto colon = reference.rfind(':');
            add(reference.substr(0, colon), reference.substr(colon + 1));
        }
        return keys_;
    }

private:
    // Looks up the manifest, then treats the identifier as a set if it is default and a default
    // set is present, or if it names one of the manifest's groups. Otherwise the identifier must
    // be a plain entry.
    void add(std::string_view manifest_key, std::string_view identifier) {
        const auto found = manifests_.find(manifest_key);
        // An ASSERT failure inside a void helper only returns from add, so the rest of the
        // capability is still resolved and the test goes on.
        ASSERT_NE(found, manifests_.end()) << manifest_key;
        const PluginPermissions& manifest = found->second;
        const PermissionGroup* group = nullptr;
        if (identifier == "default" && manifest.defaultGroup)
            group = &*manifest.defaultGroup;
        else if (auto g = manifest.groups.find(identifier); g != manifest.groups.end())
            group = &g->second;
        if (group != nullptr) {
            // A member without a colon is read in the same manifest, while one with a colon is a
            // full reference split at its last colon; members that are sets themselves recurse.
            for (std::string_view member : group->members) {
                const auto colon = member.rfind(':');
                if (colon == std::string_view::npos)
                    add(manifest_key, member);
                else
                    add(member.substr(0, colon), member.substr(colon + 1));
            }
            // A set yields no key of its own; only the entries it reaches do.
            return;
        }
        const auto entry = manifest.permissions.find(identifier);
        ASSERT_NE(entry, manifest.permissions.end()) << manifest_key << ":" << identifier;
        std::string_view plugin = manifest_key;
        // Manifests under core: drop that prefix in the key, so core:window gives plugin:window
        // keys, while updater stays as it is.
        if (plugin.starts_with("core:")) plugin.remove_prefix(5);
        for (std::string_view command : entry->second.allowedCommands)
            keys_.insert("plugin:" + std::string(plugin) + "|" + std::string(command));
        // Reaching a deny entry through the capability is reported as a failure, since this
        // resolver only derives allowed keys.
        EXPECT_TRUE(entry->second.deniedCommands.empty()) << "the capability names a denial";
    }

    const ManifestMap& manifests_;
    // std::set orders strings by byte, the same order the stored table keeps, so the two can be
    // compared as sequences.
    std::set<std::string> keys_;
};

TEST(GrantTables, StoredKeysAreWhatTheCapabilityResolvesTo) {
    const std::set<std::string> derived = CapabilityResolver(manifests()).resolve(main_capability);
    std::vector<std::string_view> stored;
    for (const auto& [key, grants] : built_context().permissionAuthority.allowedGrants()) stored.push_back(key);
    // Converting the set to a vector makes the comparison check order as well as membership.
    EXPECT_EQ(std::vector<std::string_view>(derived.begin(), derived.end()), stored);
    EXPECT_EQ(derived.size(), 93u);
    // Nothing of the update plugin: the core default set does not take its set in.
    EXPECT_FALSE(std::ranges::any_of(derived, [](const std::string& k) { return k.starts_with("plugin:updater|"); }));
}

}  // namespace
}  // namespace quillmere
