#include "main_capability.hpp"
#include "test_context.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace quillmere {
namespace {

using testing::built_context;

const ManifestMap& manifests() { return built_context().permissionAuthority.manifests(); }

std::vector<std::string_view> default_members(std::string_view manifest_key) {
    const auto& manifest = manifests().at(manifest_key);
    return manifest.defaultGroup ? manifest.defaultGroup->members : std::vector<std::string_view>{};
}

TEST(ManifestTables, ManifestKeysInOrderWithTheirEntryCounts) {
    const std::vector<std::pair<std::string_view, std::size_t>> expected = {
        {"core", 0},
        {"core:window", 156},
    };
    std::vector<std::pair<std::string_view, std::size_t>> actual;
    for (const auto& [key, manifest] : manifests()) actual.emplace_back(key, manifest.permissions.size());
    EXPECT_EQ(actual, expected);
}

TEST(ManifestTables, DefaultSetsKeepTheirListedOrder) {
    const std::map<std::string_view, std::vector<std::string_view>> expected = {
        {"core",
         {"core:path:default", "core:event:default", "core:window:default", "core:webview:default",
          "core:app:default", "core:image:default", "core:resources:default", "core:menu:default",
          "core:tray:default"}},
        {"core:window",
         {"allow-get-all-windows", "allow-scale-factor", "allow-inner-position", "allow-outer-position",
          "allow-inner-size", "allow-outer-size", "allow-is-fullscreen", "allow-is-minimized",
          "allow-is-maximized", "allow-is-focused", "allow-is-decorated", "allow-is-resizable",
          "allow-is-maximizable", "allow-is-minimizable", "allow-is-closable", "allow-is-visible",
          "allow-is-enabled", "allow-title", "allow-current-monitor", "allow-primary-monitor",
          "allow-monitor-from-point", "allow-available-monitors", "allow-cursor-position", "allow-theme",
          "allow-is-always-on-top", "allow-activity-name", "allow-scene-identifier",
          "allow-internal-toggle-maximize"}},
    };
    ASSERT_EQ(manifests().size(), expected.size());
    for (const auto& [key, members] : expected) {
        SCOPED_TRACE(key);
        const auto& manifest = manifests().at(key);
        ASSERT_TRUE(manifest.defaultGroup.has_value());
        EXPECT_EQ(manifest.defaultGroup->identifier, "default");
        EXPECT_EQ(manifest.defaultGroup->description, "");
        EXPECT_EQ(manifest.defaultGroup->members, members);
        EXPECT_TRUE(manifest.groups.empty());
        EXPECT_FALSE(manifest.globalScopeSchema.has_value());
    }
}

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
            EXPECT_FALSE(entry.description || entry.allowedScopes || entry.deniedScopes || entry.platforms ||
                         entry.version);
            if (identifier.starts_with("allow-")) {
                ASSERT_EQ(entry.allowedCommands.size(), 1u);
                EXPECT_TRUE(entry.deniedCommands.empty());
                EXPECT_EQ("allow-" + hyphenated(entry.allowedCommands[0]), identifier);
                allowed.insert(entry.allowedCommands[0]);
            } else {
                ASSERT_TRUE(identifier.starts_with("deny-"));
                ASSERT_EQ(entry.deniedCommands.size(), 1u);
                EXPECT_TRUE(entry.allowedCommands.empty());
                EXPECT_EQ("deny-" + hyphenated(entry.deniedCommands[0]), identifier);
                denied.insert(entry.deniedCommands[0]);
            }
        }
        EXPECT_EQ(allowed, denied);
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
    EXPECT_EQ(deny_close.deniedCommands, (std::vector<std::string_view>{"close"}));
    const auto& deny_fullscreen = window.permissions.at("deny-set-fullscreen");
    EXPECT_EQ(deny_fullscreen.deniedCommands, (std::vector<std::string_view>{"set_fullscreen"}));
    EXPECT_EQ(window.permissions.at("allow-internal-toggle-maximize").allowedCommands,
              (std::vector<std::string_view>{"internal_toggle_maximize"}));
}

TEST(GrantTables, KeysInByteOrderPerPlugin) {
    const GrantTable& table = built_context().permissionAuthority.allowedGrants();
    std::vector<std::string_view> keys;
    std::map<std::string_view, std::size_t> per_plugin;
    for (const auto& [key, grants] : table) {
        keys.push_back(key);
        const auto plugin = key.substr(7, key.find('|') - 7);
        ++per_plugin[plugin];
    }
    EXPECT_TRUE(std::ranges::is_sorted(keys));
    EXPECT_EQ(keys.size(), 29u);
    EXPECT_EQ(keys.front(), "plugin:window|activity_name");
    EXPECT_EQ(keys.back(), "plugin:window|title");
    EXPECT_EQ(per_plugin, (std::map<std::string_view, std::size_t>{{"window", 29}}));
    EXPECT_EQ(keys, std::vector<std::string_view>(std::begin(main_window_grant_keys), std::end(main_window_grant_keys)));
}

}  // namespace
}  // namespace quillmere
