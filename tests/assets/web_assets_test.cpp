// The table generated from the real web build gives back every dist file byte for byte.
#include "assets/asset_request.hpp"
#include "assets/embedded_asset_table.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

using namespace quillmere;
namespace fs = std::filesystem;

// Builds every key as "/" plus the file's path relative to dist, then compares bytes. The key sets
// are compared afterwards, so the table may hold neither fewer nor more files than the folder.
TEST(WebAssets, EveryDistFileRoundTripsByteForByte) {
    const fs::path dist = QM_DIST_DIR;
    std::set<std::string> on_disk;
    for (const auto& item : fs::recursive_directory_iterator(dist)) {
        if (!item.is_regular_file()) continue;
        // generic_string writes forward slashes, so keys look the same on every platform.
        const std::string key = "/" + fs::relative(item.path(), dist).generic_string();
        on_disk.insert(key);
        std::ifstream in(item.path(), std::ios::binary);
        const std::vector<std::uint8_t> expected{std::istreambuf_iterator<char>(in), {}};
        const auto embedded = embedded_web_assets().get(key);
        ASSERT_TRUE(embedded) << key;
        EXPECT_EQ(*embedded, expected) << key;
    }
    std::set<std::string> embedded_keys;
    for (const auto& entry : embedded_web_assets().entries()) embedded_keys.emplace(entry.key);
    EXPECT_EQ(embedded_keys, on_disk);
}

TEST(WebAssets, HoldsTheSixFilesOfTheApplication) {
    std::set<std::string> keys;
    std::string script, style;
    for (const auto& entry : embedded_web_assets().entries()) {
        keys.emplace(entry.key);
        // The built script and style carry a generated part after "index-", so they are found by
        // prefix and suffix.
        if (entry.key.starts_with("/assets/index-") && entry.key.ends_with(".js")) script = entry.key;
        if (entry.key.starts_with("/assets/index-") && entry.key.ends_with(".css")) style = entry.key;
    }
    // Six is the four fixed names plus the script and the style.
    EXPECT_EQ(keys.size(), 6u);
    for (const char* key : {"/index.html", "/magic-card-back.png", "/morvane-table.webp", "/quillmere-logo.svg"})
        EXPECT_TRUE(keys.contains(key)) << key;
    ASSERT_FALSE(script.empty());
    ASSERT_FALSE(style.empty());

    const auto types = [](std::string_view path) {
        return answer_asset_request(embedded_web_assets(), path, "quillmere://localhost")->content_type;
    };
    EXPECT_EQ(types("/"), "text/html");
    // The query is dropped before lookup, as in the fixture tests.
    EXPECT_EQ(types(script + "?v=9"), "text/javascript");
    EXPECT_EQ(types(style), "text/css");
    EXPECT_EQ(types("/magic-card-back.png"), "image/png");
    EXPECT_EQ(types("/morvane-table.webp"), "image/webp");
    EXPECT_EQ(types("/quillmere%2Dlogo.svg"), "image/svg+xml");
    // A path with no matching asset gets the entry page.
    EXPECT_EQ(types("/lobby/abc"), "text/html");
}
