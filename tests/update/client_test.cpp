// The update client from the "updater" settings: the delivered settings read as they are, and
// settings the update cannot work with are refused before anything is asked of the network.

#include "config/application_settings.hpp"
#include "update/update_client.hpp"

#include <gtest/gtest.h>

namespace quillmere::update {
namespace {

using json = nlohmann::ordered_json;

// Each call builds the package details anew; the first test compares the client's version against
// a second call, so the build has to give the same version every time.
PackageDetails package() { return build_package_details().value(); }

TEST(UpdateClientSettings, TheDeliveredSettingsGiveOneEndpointTheKeyAndPassiveMode) {
    // The "updater" entry is taken from the delivered application settings with at(), so settings
    // without that entry fail here rather than yielding an empty client.
    const auto settings = build_application_settings().value().pluginSettings.at("updater");
    // The command line given here is kept as it is, as the arguments check below shows; the
    // platform is the one the tests run on.
    const auto client = make_update_client(settings, package(), {"/usr/bin/quillmere", "--x"}, this_platform());
    ASSERT_TRUE(client.has_value()) << client.error().detail;
    // Exactly one endpoint is expected, the one from the build settings, and the key must match
    // them too.
    EXPECT_EQ(client->endpoints, std::vector<std::string>{std::string(updater_build_settings().endpoint)});
    EXPECT_EQ(client->pubkey, updater_build_settings().pubkey);
    EXPECT_EQ(client->install_mode, InstallMode::passive);
    EXPECT_TRUE(client->installer_args.empty());
    EXPECT_FALSE(client->trust.accept_invalid_certs);
    EXPECT_FALSE(client->trust.accept_invalid_hostnames);
    EXPECT_EQ(client->current_version, package().version);
    EXPECT_EQ(client->product_name, "Quillmere");
    EXPECT_EQ(client->arguments, (std::vector<std::string>{"/usr/bin/quillmere", "--x"}));
}

TEST(UpdateClientSettings, InstallModesArgumentsAndRefusals) {
    // Every case starts from this base, one https endpoint and a key, and then overlays its own
    // change.
    const json base = {{"endpoints", {"https://u.example/updates/latest.json"}}, {"pubkey", "a2V5"}};
    struct Case {
        const char* name;
        json change;
        bool valid;
        InstallMode mode = InstallMode::passive;
    };
    const Case cases[] = {
        {"no windows section: passive", json::object(), true, InstallMode::passive},
        {"basicUi", {{"windows", {{"installMode", "basicUi"}}}}, true, InstallMode::basic_ui},
        {"quiet with arguments",
         {{"windows", {{"installMode", "quiet"}, {"installerArgs", {"/D=x"}}}}},
         true,
         InstallMode::quiet},
        {"unknown mode", {{"windows", {{"installMode", "loud"}}}}, false},
        {"no endpoint", {{"endpoints", json::array()}}, false},
        {"an endpoint that is not a URL", {{"endpoints", {"updates"}}}, false},
        {"a plain http endpoint", {{"endpoints", {"http://u.example/updates/latest.json"}}}, false},
        {"no key", {{"pubkey", nullptr}}, false},
        {"an installer argument that is not text", {{"windows", {{"installerArgs", {1}}}}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json settings = base;
        // Top-level keys of the change replace the base's keys whole. So {"endpoints": []} empties
        // the list, a "windows" object adds that section, and a null "pubkey" sets the key to null
        // rather than removing it.
        for (const auto& [key, value] : c.change.items()) settings[key] = value;
        // Each case gets an empty command line and the same Windows platform triple, so only the
        // settings differ between cases.
        const auto client = make_update_client(settings, package(), {}, {"windows", "x86_64", "nsis"});
        // The detail of a refusal is printed only when one exists, because a successful client has
        // no error to read.
        ASSERT_EQ(client.has_value(), c.valid) << (client ? "" : client.error().detail);
        if (client) {
            EXPECT_EQ(client->install_mode, c.mode);
        } else {
            // Every refusal in the table has to be reported as a settings error, whatever field
            // caused it.
            EXPECT_EQ(client.error().kind, UpdateErrorKind::settings);
        }
    }
}

}  // namespace
}  // namespace quillmere::update
