/*
 * Checks that window_options copies the single configured window of the built settings into
 * WindowOptions, with its page on the app's scheme. An app path is joined onto the app origin,
 * while an external address is kept as written.
 */
#include "shell/app_core.hpp"

#include <gtest/gtest.h>

namespace quillmere::shell {
namespace {

TEST(WindowOptions, TheMainWindowTakesItsSettings) {
    auto settings = build_application_settings();
    ASSERT_TRUE(settings);
    // Exactly one window is configured, so front() is the main window.
    ASSERT_EQ(settings->app.windows.size(), 1u);
    const WindowOptions main = window_options(settings->app.windows.front());
    EXPECT_EQ(main.label, "main");
    EXPECT_EQ(main.title, "Quillmere");
    EXPECT_EQ(main.url, "quillmere://localhost/index.html");  // the app's scheme, not the development address
    EXPECT_EQ(main.width, 1600);
    EXPECT_EQ(main.height, 1000);
    EXPECT_EQ(main.min_width, 1280);
    EXPECT_EQ(main.min_height, 800);
    EXPECT_FALSE(main.max_width);
    EXPECT_FALSE(main.max_height);
    EXPECT_TRUE(main.resizable);
    EXPECT_TRUE(main.closable);
    EXPECT_TRUE(main.visible);
    EXPECT_FALSE(main.fullscreen);
    EXPECT_FALSE(main.maximized);
    EXPECT_FALSE(main.center);
    EXPECT_FALSE(main.devtools);
    // The background colour is carried over byte for byte from the settings.
    EXPECT_EQ(main.background, (std::array<std::uint8_t, 4>{8, 11, 15, 255}));
}

TEST(WindowOptions, APagePathIsServedByTheAppScheme) {
    WindowSettings settings;
    settings.url = {WindowUrl::Kind::AppPath, "/lobby/index.html"};
    EXPECT_EQ(window_options(settings).url, "quillmere://localhost/lobby/index.html");
    // window_options passes an external address through as written; refusing it is left to the
    // navigation check.
    settings.url = {WindowUrl::Kind::External, "http://127.0.0.1:1420/"};
    EXPECT_EQ(window_options(settings).url, "http://127.0.0.1:1420/");  // kept, and refused by navigation
}

}  // namespace
}  // namespace quillmere::shell
