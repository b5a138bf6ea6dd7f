/*
 * Tests the embedded fixture table itself. Lookup matches a key exactly. An empty file is stored
 * with zero bytes. for_each visits every key once in sorted order. Pages without inline scripts
 * carry no hashes.
 */
#include "assets/embedded_asset_table.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quillmere {
const EmbeddedAssetTable& fixture_assets() noexcept;
}

using namespace quillmere;

TEST(EmbeddedAssetTable, LookupIsExact) {
    const auto& table = fixture_assets();
    EXPECT_TRUE(table.get("/index.html"));
    EXPECT_FALSE(table.get("/INDEX.HTML"));
    EXPECT_FALSE(table.get("index.html"));
    EXPECT_FALSE(table.get("/index.html/"));
    EXPECT_FALSE(table.get(""));
    // Length 12 keeps the trailing NUL, so a key that differs only by that byte must not match.
    EXPECT_FALSE(table.get(std::string("/index.html\0", 12)));
}

TEST(EmbeddedAssetTable, EmptyFileRoundTrips) {
    const auto bytes = fixture_assets().get("/empty.txt");
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(bytes->empty());
}

TEST(EmbeddedAssetTable, IteratesEveryFileOnceInKeyOrder) {
    std::vector<std::string> keys;
    fixture_assets().for_each([&](std::string_view key, std::span<const std::uint8_t>) { keys.emplace_back(key); });
    // Listed in byte order: "/docs/index.html" comes before "/empty.txt", and
    // "/quillmere-logo.svg" before "/style.css".
    const std::vector<std::string> expected{"/about.html",      "/app.js",    "/art.webp",   "/disguised.svg",
                                            "/docs/index.html", "/empty.txt", "/index.html", "/quillmere-logo.svg",
                                            "/style.css"};
    EXPECT_EQ(keys, expected);
}

TEST(EmbeddedAssetTable, PageWithoutInlineScriptsHasNoHashes) {
    EXPECT_TRUE(fixture_assets().page_hashes("/index.html").empty());
    EXPECT_TRUE(fixture_assets().global_hashes().empty());
}
