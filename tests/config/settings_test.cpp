/*
 * Checks the application settings the program builds against fixed expectations: every field of
 * the main window, the identity, build, bundle and security values, and the updater plugin block.
 * Each test calls build_application_settings afresh and asserts it succeeded before reading
 * fields. A local base64_decode on OpenSSL and is_minisign_public_key together check that the
 * updater's public key has the minisign file layout. One test makes a real minisign key pair to
 * show the same check is not tied to the built-in key.
 */
#include "config/application_settings.hpp"

#include <openssl/evp.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <type_traits>

namespace quillmere {
namespace {

using nlohmann::ordered_json;

// A plain JSON picture of a setting, so that all 61 can be compared in one table.
template <class T>
ordered_json picture(const T& value) {
    // Each branch turns one setting type into JSON; bool, double and string go in unchanged, so a
    // width of 1600.0 becomes the JSON number 1600.0.
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, double> || std::is_same_v<T, std::string>) {
        return value;
    } else if constexpr (std::is_enum_v<T>) {
        // Enums compare by their integer value, so the table below writes 0 for TitleBarStyle and
        // ScrollBarStyle.
        return static_cast<int>(value);
    } else if constexpr (std::is_same_v<T, WindowUrl>) {
        return {{"kind", static_cast<int>(value.kind)}, {"value", value.value}};
    } else if constexpr (std::is_same_v<T, Color>) {
        // A Color becomes a four-element array in red, green, blue, alpha order.
        return {value.red, value.green, value.blue, value.alpha};
    } else if constexpr (requires { value.has_value(); }) {
        // Any optional-like type not caught above reduces to "present" or null, since its inner
        // values have no common picture; Color is tested before this branch.
        return value.has_value() ? ordered_json("present") : ordered_json(nullptr);
    } else {
        // The condition depends on T, so this fires only when a type reaching it is instantiated,
        // and the build fails instead of silently skipping a setting.
        static_assert(!sizeof(T), "no picture for this setting");
    }
}

// ordered_json keeps insertion order, so comparing dumps checks both the values and the order in
// which visit hands out the keys.
TEST(ApplicationSettings, WindowMainHasItsSixtyOneSettingsInKeyOrder) {
    const auto settings = build_application_settings();
    ASSERT_TRUE(settings.has_value()) << settings.error();
    ASSERT_EQ(settings->app.windows.size(), 1u);
    const WindowSettings& main = settings->app.windows[0];

    ordered_json actual = ordered_json::object();
    // visit calls the lambda once per setting with its key and value; a key visited twice would
    // overwrite and shrink the count below 61.
    WindowSettings::visit(main, [&](std::string_view key, const auto& value) { actual[std::string(key)] = picture(value); });
    // Optional settings that hold a value are checked by value below; "present" marks them here.
    const ordered_json expected = {
        {"label", "main"},
        {"create", true},
        {"url", {{"kind", 0}, {"value", "index.html"}}},
        {"userAgent", nullptr},
        {"dragDropEnabled", true},
        {"center", false},
        {"x", nullptr},
        {"y", nullptr},
        {"width", 1600.0},
        {"height", 1000.0},
        {"minWidth", "present"},
        {"minHeight", "present"},
        {"maxWidth", nullptr},
        {"maxHeight", nullptr},
        {"preventOverflow", nullptr},
        {"resizable", true},
        {"maximizable", true},
        {"minimizable", true},
        {"closable", true},
        {"title", "Quillmere"},
        {"fullscreen", false},
        {"focus", true},
        {"focusable", true},
        {"transparent", false},
        {"maximized", false},
        {"visible", true},
        {"decorations", true},
        {"alwaysOnBottom", false},
        {"alwaysOnTop", false},
        {"visibleOnAllWorkspaces", false},
        {"contentProtected", false},
        {"skipTaskbar", false},
        {"windowClassname", nullptr},
        {"theme", nullptr},
        {"titleBarStyle", 0},
        {"trafficLightPosition", nullptr},
        {"hiddenTitle", false},
        {"acceptFirstMouse", false},
        {"tabbingIdentifier", nullptr},
        {"additionalBrowserArgs", nullptr},
        {"shadow", true},
        {"windowEffects", nullptr},
        {"incognito", false},
        {"parent", nullptr},
        {"proxyUrl", nullptr},
        {"zoomHotkeysEnabled", false},
        {"browserExtensionsEnabled", false},
        {"useHttpsScheme", false},
        {"devtools", nullptr},
        {"backgroundColor", "present"},
        {"backgroundThrottling", nullptr},
        {"javascriptDisabled", false},
        {"allowLinkPreview", true},
        {"disableInputAccessoryView", false},
        {"dataDirectory", nullptr},
        {"dataStoreIdentifier", nullptr},
        {"scrollBarStyle", 0},
        {"activityName", nullptr},
        {"createdByActivityName", nullptr},
        {"requestedBySceneIdentifier", nullptr},
        {"generalAutofillEnabled", true},
    };
    // Guards the expected table itself, so a dropped or duplicated row fails here instead of
    // hiding in the dump comparison.
    ASSERT_EQ(expected.size(), 61u);
    EXPECT_EQ(actual.size(), 61u);
    EXPECT_EQ(actual.dump(1), expected.dump(1));  // dumps show the first key out of place

    // These are the settings pictured as "present" above, now checked by their actual values.
    EXPECT_EQ(main.minWidth, 1280.0);
    EXPECT_EQ(main.minHeight, 800.0);
    EXPECT_EQ(main.backgroundColor, (Color{8, 11, 15, 255}));
    EXPECT_EQ(main.titleBarStyle, TitleBarStyle::Plain);
    EXPECT_EQ(main.scrollBarStyle, ScrollBarStyle::Default);
}

TEST(ApplicationSettings, IdentityBuildPackagingAndSecurity) {
    const auto settings = build_application_settings();
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(settings->applicationName, "Quillmere");
    EXPECT_EQ(settings->version, "0.2.23");
    EXPECT_EQ(settings->identifier, "app.quillmere.client");
    // The title is its own copy of the name, not a view of it.
    EXPECT_EQ(settings->app.windows[0].title, settings->applicationName);
    // Different data pointers show the two strings own separate buffers.
    EXPECT_NE(settings->app.windows[0].title.data(), settings->applicationName.data());

    ASSERT_TRUE(settings->build.developmentUrl.has_value());
    EXPECT_EQ(settings->build.developmentUrl->text(), "http://127.0.0.1:1420/");
    EXPECT_EQ(settings->build.developmentUrl->port, 1420);
    // The page is a path served by the shell's protocol, never the development address.
    EXPECT_EQ(settings->app.windows[0].url.kind, WindowUrl::Kind::AppPath);
    EXPECT_EQ(settings->build.frontendDirectory.kind, FrontendDist::Kind::Directory);
    EXPECT_EQ(settings->build.frontendDirectory.directory, "../dist");
    // Each of these optional members tests false when empty, so one expression checks that all
    // four are unset.
    EXPECT_FALSE(settings->build.beforeDevCommand || settings->build.beforeBuildCommand || settings->build.beforeBundleCommand ||
                 settings->build.runner);
    EXPECT_TRUE(settings->build.features.empty() && settings->build.additionalWatchFolders.empty());
    EXPECT_FALSE(settings->build.removeUngrantedCommands);

    EXPECT_EQ(settings->bundle.icons, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                                                "icons/icon.icns", "icons/icon.ico"}));

    const SecuritySettings& security = settings->app.security;
    EXPECT_FALSE(security.contentSecurityPolicy.has_value());
    EXPECT_FALSE(security.developmentContentSecurityPolicy.has_value());
    EXPECT_TRUE(security.headers.empty());
    EXPECT_TRUE(security.capabilities.empty());
    // The variant must hold the bool alternative set to false, not an empty list of strings.
    EXPECT_EQ(security.disableCspModification, (std::variant<bool, std::vector<std::string>>(false)));
    EXPECT_FALSE(security.assetProtocol.enabled);
    EXPECT_TRUE(security.assetProtocol.scope.empty());
    EXPECT_EQ(security.pattern, SecuritySettings::PagePattern::Plain);
    EXPECT_FALSE(security.freezePrototype);
    EXPECT_FALSE(settings->app.hasTrayIcon || settings->app.macosPrivateApi || settings->app.globalScriptInterface ||
                 settings->app.identifierAsGtkAppId);
}

// Decodes with OpenSSL; output is sized at three bytes per four characters, so a 152-character
// text reserves 114 bytes.
std::string base64_decode(std::string_view text) {
    std::string out(text.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    // A negative return means the text was not valid base64; the empty result then fails every
    // later check.
    if (n < 0) return {};
    // EVP_DecodeBlock counts padding as zero bytes, so one '=' removes one byte: 152 characters
    // ending in a single '=' give 114 - 1 = 113 bytes.
    out.resize(static_cast<std::size_t>(n) - (text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0));
    return out;
}

// Compares the plugin block with values derived from updater_build_settings, so the test follows
// the built-in endpoint and key instead of repeating them.
TEST(ApplicationSettings, UpdaterSettingsHoldOneEndpointOneKeyAndThePassiveMode) {
    const auto settings = build_application_settings();
    ASSERT_TRUE(settings.has_value());
    ASSERT_EQ(settings->pluginSettings.size(), 1u);
    // at throws if the "updater" key is missing, which fails the test.
    const ordered_json& updater = settings->pluginSettings.at("updater");
    const auto build = updater_build_settings();
    const ordered_json expected = {
        {"endpoints", {std::string(build.endpoint)}},
        {"pubkey", std::string(build.pubkey)},
        {"windows", {{"installMode", "passive"}}},
    };
    // Comparing dumps of ordered JSON also fails on extra members or a different member order.
    EXPECT_EQ(updater.dump(), expected.dump());  // members and their order, nothing else

    // The endpoint must parse as an absolute https URL with this exact path.
    const auto endpoint = parse_url(build.endpoint);
    ASSERT_TRUE(endpoint.has_value());
    EXPECT_EQ(endpoint->scheme, "https");
    EXPECT_EQ(endpoint->path, "/updates/latest.json");
}

// The form of the "pubkey" setting: base64 of a two-line minisign public-key file whose comment
// names the key id that the key line carries. minisign writes the id without leading zeros, so
// one key in sixteen has a shorter comment (and a text shorter than the setting's 152 characters).
::testing::AssertionResult is_minisign_public_key(std::string_view pubkey) {
    // The file is expected as two newline-ended lines: the comment with the key id, then a base64
    // key line.
    const std::string file = base64_decode(pubkey);
    constexpr std::string_view comment = "untrusted comment: minisign public key ";
    const auto first_end = file.find('\n');
    // The id is whatever follows the fixed comment prefix up to the first newline; its length is
    // bounded below to at most 16 hex digits.
    const std::string id_text = first_end == std::string::npos ? "" : file.substr(comment.size(), first_end - comment.size());
    const std::string key_line = first_end == std::string::npos ? "" : file.substr(first_end + 1);
    const auto is_upper_hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
    const auto is_base64 = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/'; };
    // The key line must be exactly 56 base64 characters plus its newline: 42 bytes encode to 56
    // characters with no padding.
    if (!file.starts_with(comment) || id_text.empty() || id_text.size() > 16 || !std::ranges::all_of(id_text, is_upper_hex) ||
        key_line.size() != 57 || key_line.back() != '\n' || !std::all_of(key_line.begin(), key_line.end() - 1, is_base64))
        return ::testing::AssertionFailure() << "not a public-key file: " << file;
    // Drops the trailing newline before decoding the key line.
    const std::string key = base64_decode(std::string_view(key_line).substr(0, 56));
    // The 42 bytes split as 2 algorithm bytes, 8 key-id bytes at offsets 2 to 9, then 32
    // public-key bytes.
    if (key.size() != 42 || key.substr(0, 2) != "Ed")  // algorithm, key id, Ed25519 public key
        return ::testing::AssertionFailure() << "key line of " << key.size() << " bytes";
    // The comment writes the stored little-endian key id as a hexadecimal number.
    std::string id_hex;
    // Walks the key id bytes from offset 9 down to 2, so the most significant byte of the
    // little-endian id is printed first.
    for (std::size_t i = 9; i >= 2; --i) {
        char byte[3];
        std::snprintf(byte, sizeof byte, "%02X", static_cast<unsigned char>(key[i]));
        id_hex += byte;
    }
    // Strips leading zeros but keeps at least one digit: "00A1..." loses two characters, and an
    // all-zero id keeps its final "0" because the position is capped at size - 1.
    id_hex.erase(0, std::min(id_hex.find_first_not_of('0'), id_hex.size() - 1));
    // The recomputed id must match the comment text exactly, so a key line from one file and a
    // comment from another fail.
    if (id_hex != id_text) return ::testing::AssertionFailure() << "key id " << id_hex << " vs " << id_text;
    return ::testing::AssertionSuccess();
}

TEST(ApplicationSettings, UpdaterKeyIsAMinisignPublicKeyFile) {
    // 152 characters is the base64 length of the 113-byte file whose id comment has all 16 digits.
    EXPECT_EQ(updater_build_settings().pubkey.size(), 152u);
    EXPECT_TRUE(is_minisign_public_key(updater_build_settings().pubkey));
}

// The same check accepts a key pair made now, so it is not fitted to the one key that is built in.
TEST(ApplicationSettings, FreshMinisignKeyHasTheSettingsForm) {
    // Skips instead of failing when the minisign tool cannot be found on the PATH.
    if (std::system("command -v minisign >/dev/null 2>&1") != 0) GTEST_SKIP() << "minisign is not installed";
    // The process id in the directory name keeps concurrent runs of the test binary from sharing
    // key files.
    const auto dir = std::filesystem::temp_directory_path() / ("qm-minisign-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // -G generates a pair, -W leaves the secret key without a password so no prompt blocks, and -f
    // overwrites files left by an earlier run.
    const std::string command =
        "minisign -G -W -f -p '" + (dir / "key.pub").string() + "' -s '" + (dir / "key.sec").string() + "' >/dev/null 2>&1";
    const int rc = std::system(command.c_str());
    std::string file;
    // Reads the public file before the directory is removed; if generation failed the file stays
    // empty.
    if (std::ifstream in(dir / "key.pub", std::ios::binary); in) file.assign(std::istreambuf_iterator<char>(in), {});
    // Removing before the ASSERT matters, since a failing ASSERT returns early and would leave the
    // secret key on disk.
    std::filesystem::remove_all(dir);  // the secret half never outlives the test
    ASSERT_EQ(rc, 0);

    // EVP_EncodeBlock writes four characters per three bytes plus a terminating NUL, so 113 bytes
    // need 4 * 38 + 1 = 153.
    std::string encoded(4 * ((file.size() + 2) / 3) + 1, '\0');
    // Resizing to the returned count drops that NUL, leaving 152 characters for a 113-byte file.
    encoded.resize(static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                                                            reinterpret_cast<const unsigned char*>(file.data()),
                                                            static_cast<int>(file.size()))));
    EXPECT_TRUE(is_minisign_public_key(encoded)) << encoded;
    // A freshly generated key must differ from the built-in one, otherwise this test would prove
    // nothing beyond the previous one.
    EXPECT_NE(encoded, updater_build_settings().pubkey);
}

}  // namespace
}  // namespace quillmere
