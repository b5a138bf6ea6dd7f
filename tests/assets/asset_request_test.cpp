/*
 * Tests answer_asset_request, asset_content_type and percent_decode against the fixture asset
 * table. The path cases run through one table-driven loop, and SCOPED_TRACE labels each failure
 * with the case name. Each case checks the key the path resolves to, the content type, the origin
 * echoed back, and that the body equals the table's bytes for that key.
 */
#include "assets/asset_request.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quillmere {
const EmbeddedAssetTable& fixture_assets() noexcept;
}

using namespace quillmere;

namespace {

// Turns bytes into a string, so a mismatch prints readable text.
std::string text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(AssetRequest, ResolvesPathsToKeysAndContentTypes) {
    struct Case {
        const char* name;
        const char* path;
        const char* key;
        const char* type;
    };
    // The fallback order shows in the cases. An exact key comes first, then the name with ".html",
    // then a folder's index page, and last the entry page. That is why "/INDEX.HTML", "/about//"
    // and a broken escape such as "%2-" all end at "/index.html".
    const Case cases[] = {
        {"root is the entry page", "/", "/index.html", "text/html"},
        {"empty path is the entry page", "", "/index.html", "text/html"},
        {"extensionless name falls back to .html", "/index", "/index.html", "text/html"},
        {"one trailing slash is dropped", "/index.html/", "/index.html", "text/html"},
        {"keys are case-sensitive, last fallback", "/INDEX.HTML", "/index.html", "text/html"},
        {"query plays no part", "/app.js?v=9", "/app.js", "text/javascript"},
        {"fragment plays no part", "/style.css#top", "/style.css", "text/css"},
        {"percent-decoded before lookup", "/quillmere%2Dlogo.svg", "/quillmere-logo.svg", "image/svg+xml"},
        {"lower-case hex decodes too", "/quillmere%2dlogo.svg", "/quillmere-logo.svg", "image/svg+xml"},
        {"unknown two segments get the entry page", "/no/such", "/index.html", "text/html"},
        {"folder falls back to its index page", "/docs", "/docs/index.html", "text/html"},
        {"folder with trailing slash", "/docs/", "/docs/index.html", "text/html"},
        {"name without .html", "/about", "/about.html", "text/html"},
        {"only one trailing slash is dropped", "/about//", "/index.html", "text/html"},
        {"broken escape stays literal", "/quillmere%2-logo.svg", "/index.html", "text/html"},
        {"escape at the very end", "/app.js%", "/index.html", "text/html"},
        {"path without a leading slash", "app.js", "/app.js", "text/javascript"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The third argument is the origin. The loop expects it back unchanged in the
        // access-control field.
        const auto response = answer_asset_request(fixture_assets(), c.path, "quillmere://localhost");
        ASSERT_TRUE(response.has_value());
        EXPECT_EQ(response->key, c.key);
        EXPECT_EQ(response->content_type, c.type);
        EXPECT_EQ(response->access_control_allow_origin, "quillmere://localhost");
        EXPECT_EQ(text(response->body), text(*fixture_assets().get(c.key)));
    }
}

TEST(AssetRequest, ContentSniffingBeatsTheExtension) {
    // "o" stands for any origin. PNG bytes stored under ".svg" report image/png, so sniffing the
    // content wins over the extension.
    const auto png_under_svg = answer_asset_request(fixture_assets(), "/disguised.svg", "o");
    ASSERT_TRUE(png_under_svg);
    EXPECT_EQ(png_under_svg->content_type, "image/png");
    const auto webp = answer_asset_request(fixture_assets(), "/art.webp", "o");
    ASSERT_TRUE(webp);
    EXPECT_EQ(webp->content_type, "image/webp");
}

TEST(AssetRequest, ContentTypeByExtension) {
    // With no bytes to sniff, only the extension counts. "/x.dir/noext" shows that a dot in a
    // folder name is not taken as an extension.
    const std::vector<std::uint8_t> none;
    EXPECT_EQ(asset_content_type("/a.html", none), "text/html");
    EXPECT_EQ(asset_content_type("/assets/index-x.js", none), "text/javascript");
    EXPECT_EQ(asset_content_type("/x.css", none), "text/css");
    EXPECT_EQ(asset_content_type("/x.svg", none), "image/svg+xml");
    EXPECT_EQ(asset_content_type("/x.dir/noext", none), "application/octet-stream");
}

TEST(AssetRequest, PercentDecode) {
    EXPECT_EQ(percent_decode("a%20b"), "a b");
    EXPECT_EQ(percent_decode("%e2%80%94"), "\xe2\x80\x94");
    // Non-hex digits and a cut-off escape stay as written instead of failing.
    EXPECT_EQ(percent_decode("%zz%4"), "%zz%4");
    EXPECT_EQ(percent_decode("100%"), "100%");
}

}  // namespace
