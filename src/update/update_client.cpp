/*
 * Builds the update client from the JSON updater settings and works out this build's platform.
 * `make_update_client` checks each setting in turn and returns the first problem as a settings
 * error. A client it returns therefore holds at least one https endpoint and a string key. The
 * package name and version, the platform and the command line are copied in unchanged.
 * `this_platform` picks the operating-system and processor names at compile time.
 */
#include "update/update_client.hpp"

#include "config/url.hpp"

#ifndef QM_UPDATER_BUNDLE_TYPE
#define QM_UPDATER_BUNDLE_TYPE "unknown"
#endif

namespace quillmere::update {
namespace {

std::unexpected<UpdateError> settings_error(std::string detail) {
    return std::unexpected(UpdateError{UpdateErrorKind::settings, std::move(detail)});
}

}  // namespace

PlatformIdentity this_platform() {
#if defined(_WIN32)
    constexpr const char* target = "windows";
#elif defined(__APPLE__)
    constexpr const char* target = "darwin";
#else
    // Any system that is neither Windows nor Apple is reported as linux.
    constexpr const char* target = "linux";
#endif
#if defined(__x86_64__) || defined(_M_X64)
    constexpr const char* arch = "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
    constexpr const char* arch = "aarch64";
#elif defined(__i386__) || defined(_M_IX86)
    constexpr const char* arch = "i686";
#elif defined(__arm__)
    constexpr const char* arch = "armv7";
#else
    constexpr const char* arch = "unknown";
#endif
    return {target, arch, QM_UPDATER_BUNDLE_TYPE};
}

std::expected<UpdateClient, UpdateError> make_update_client(const nlohmann::ordered_json& settings, const PackageDetails& package,
                                                            std::vector<std::string> arguments, PlatformIdentity platform) {
    if (!settings.is_object()) return settings_error("the updater settings are missing");
    UpdateClient client;

    const auto endpoints = settings.find("endpoints");
    if (endpoints == settings.end() || !endpoints->is_array()) return settings_error("\"endpoints\" must be a list");
    for (const auto& endpoint : *endpoints) {
        if (!endpoint.is_string()) return settings_error("an endpoint must be a string");
        // The parsed form is used only to check the scheme; the endpoint is stored as its original
        // string.
        const auto url = parse_url(endpoint.get<std::string>());
        if (!url) return settings_error("endpoint: " + url.error());
        // Without the insecure-transport switch (never set here) only https is allowed.
        if (url->scheme != "https") return settings_error("an endpoint must use https");
        client.endpoints.push_back(endpoint.get<std::string>());
    }
    // This check sits after the loop because an empty array passes through the loop untouched.
    if (client.endpoints.empty()) return settings_error("no update endpoint");

    const auto pubkey = settings.find("pubkey");
    if (pubkey == settings.end() || !pubkey->is_string()) return settings_error("\"pubkey\" must be a string");
    client.pubkey = pubkey->get<std::string>();

    // A missing or null "windows" leaves the install mode at its default, passive, with no
    // installer arguments.
    if (const auto windows = settings.find("windows"); windows != settings.end() && !windows->is_null()) {
        if (!windows->is_object()) return settings_error("\"windows\" must be an object");
        if (const auto mode = windows->find("installMode"); mode != windows->end()) {
            // A non-string installMode becomes the empty text and so fails as an unknown mode
            // rather than as a type error.
            const std::string text = mode->is_string() ? mode->get<std::string>() : std::string();
            if (text == "basicUi")
                client.install_mode = InstallMode::basic_ui;
            else if (text == "quiet")
                client.install_mode = InstallMode::quiet;
            else if (text == "passive")
                client.install_mode = InstallMode::passive;
            else
                return settings_error("unknown install mode");
        }
        // A null installerArgs counts as absent, and the arguments keep their order from the list.
        if (const auto args = windows->find("installerArgs"); args != windows->end() && !args->is_null()) {
            if (!args->is_array()) return settings_error("\"installerArgs\" must be a list");
            for (const auto& arg : *args) {
                if (!arg.is_string()) return settings_error("an installer argument must be a string");
                client.installer_args.push_back(arg.get<std::string>());
            }
        }
    }
    // Both flags are read the same way. An absent or null value keeps false, and any non-boolean
    // fails, so the string "true" is refused.
    for (const auto& [key, flag] : {std::pair{"dangerousAcceptInvalidCerts", &client.trust.accept_invalid_certs},
                                    std::pair{"dangerousAcceptInvalidHostnames", &client.trust.accept_invalid_hostnames}}) {
        if (const auto value = settings.find(key); value != settings.end() && !value->is_null()) {
            if (!value->is_boolean()) return settings_error(std::string(key) + " must be a flag");
            *flag = value->get<bool>();
        }
    }

    // These fields are filled only after every setting has passed, so a failed build returns no
    // partly filled client.
    client.product_name = package.name;
    client.current_version = package.version;
    client.platform = std::move(platform);
    client.arguments = std::move(arguments);
    return client;
}

}  // namespace quillmere::update
