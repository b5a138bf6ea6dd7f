/*
 * Checks is_app_origin and navigation_allowed against one table, so the two agree on every URL.
 * Only the app's scheme with the bare localhost authority counts, in either letter case, whatever
 * path, query or fragment follows. Ports, user info, other hosts, escapes in the authority, other
 * schemes and the development address all fail.
 */
#include "shell/origin.hpp"

#include <gtest/gtest.h>

namespace quillmere::shell {
namespace {

TEST(AppOrigin, OnlyTheAppSchemeOnLocalhostIsTheApp) {
    struct Case {
        const char* url;
        bool app;
    };
    // Percent signs after the authority are accepted even when they are not valid escapes; the
    // same inside the authority refuses the URL.
    const Case cases[] = {
        {"quillmere://localhost/index.html", true},
        {"quillmere://localhost/", true},
        {"quillmere://localhost/assets/index.js?v=1#top", true},
        {"QUILLMERE://LOCALHOST/index.html", true},
        // Only the scheme and the authority decide; what follows may hold anything.
        {"quillmere://localhost/100%", true},
        {"quillmere://localhost/index.html?q=%ZZ", true},
        {"quillmere://localhost/%E2%82", true},
        {"quillmere://localhost", true},
        {"quillmere://localhost#top", true},
        {"quillmere://localhost%2Fevil.example/", false},
        {"quillmere://evil.example%ZZ/index.html", false},
        {"http://127.0.0.1:1420/", false},  // the development address is never the app
        {"http://localhost/index.html", false},
        {"https://localhost/index.html", false},
        {"quillmere://localhost.evil.example/index.html", false},
        {"quillmere://evil.example/index.html", false},
        {"quillmere://localhost:8080/index.html", false},
        {"quillmere://user@localhost/index.html", false},
        {"quillmere:index.html", false},
        {"about:blank", false},
        {"data:text/html,<p>hi</p>", false},
        {"javascript:alert(1)", false},
        {"", false},
        {"not a url", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(is_app_origin(c.url), c.app);
        EXPECT_EQ(navigation_allowed(c.url), c.app);
    }
}

TEST(AppOrigin, TheStartPageIsOnTheAppOrigin) {
    // The start URL must pass the same check and begin with app_origin, so the window's first page
    // is never refused.
    EXPECT_TRUE(is_app_origin(app_start_url));
    EXPECT_TRUE(std::string_view(app_start_url).starts_with(app_origin));
}

}  // namespace
}  // namespace quillmere::shell
