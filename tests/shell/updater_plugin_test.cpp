/*
 * Checks that the plugin named updater takes the updater entry of the built application settings
 * as its own settings and leaves its options empty by default. Null settings are accepted; an
 * array or a string is refused.
 */
#include "config/application_settings.hpp"
#include "shell/updater_plugin.hpp"

#include <gtest/gtest.h>

namespace quillmere::shell {
namespace {

TEST(UpdaterPlugin, TakesItsEntryOfThePluginSettings) {
    auto settings = build_application_settings();
    ASSERT_TRUE(settings);
    UpdaterPlugin plugin;
    EXPECT_EQ(plugin.name(), "updater");
    ASSERT_TRUE(plugin.initialize(settings->pluginSettings.at("updater")));
    EXPECT_EQ(plugin.settings()["windows"]["installMode"], "passive");
    EXPECT_EQ(plugin.settings()["endpoints"].size(), 1u);
    // The default options set nothing of their own.
    EXPECT_TRUE(plugin.options().headers.empty());
    EXPECT_FALSE(plugin.options().target);
    EXPECT_FALSE(plugin.options().timeout);
}

TEST(UpdaterPlugin, RefusesSettingsThatAreNotAnObject) {
    UpdaterPlugin plugin;
    // Null counts as no settings and is accepted.
    EXPECT_TRUE(plugin.initialize(nullptr));
    EXPECT_FALSE(plugin.initialize(nlohmann::ordered_json::array()));
    EXPECT_FALSE(plugin.initialize("passive"));
}

}  // namespace
}  // namespace quillmere::shell
