#pragma once

#include "config/url.hpp"
#include "config/window_settings.hpp"

#include <nlohmann/json.hpp>

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace quillmere {

/// What the shell adds to (or leaves off) the responses of its own protocol.
struct SecuritySettings {
    std::optional<std::string> contentSecurityPolicy;
    std::optional<std::string> developmentContentSecurityPolicy;
    /// Switching off the shell's own additions to a page's policy: all of them, or some directives.
    std::variant<bool, std::vector<std::string>> disableCspModification = false;
    bool freezePrototype = false;
    std::vector<std::string> capabilities;  // the main window's is compiled into the authority
    struct AssetProtocol {
        bool enabled = false;
        std::vector<std::string> scope;
    } assetProtocol;
    enum class PagePattern : std::uint8_t { Plain, Isolation } pattern = PagePattern::Plain;
    std::vector<std::pair<std::string, std::string>> headers;
};

/// Where the front end comes from: a directory of built files, a URL, or a list of files.
struct FrontendDist {
    enum class Kind : std::uint8_t { Directory, Url, Files };
    Kind kind = Kind::Directory;
    std::filesystem::path directory;
    std::optional<Url> url;
    std::vector<std::filesystem::path> files;
};

struct ApplicationSection {
    std::vector<WindowSettings> windows;
    SecuritySettings security;
    bool hasTrayIcon = false;  // no tray icon is configured
    bool macosPrivateApi = false;
    bool globalScriptInterface = false;  // the shell's script interface as a global of the page
    bool identifierAsGtkAppId = false;
};

struct BuildSection {
    std::optional<Url> developmentUrl;  // never loaded by the packaged program
    FrontendDist frontendDirectory;
    std::optional<std::string> beforeDevCommand;
    std::optional<std::string> beforeBuildCommand;
    std::optional<std::string> beforeBundleCommand;
    std::optional<std::string> runner;
    std::vector<std::string> features;
    std::vector<std::filesystem::path> additionalWatchFolders;
    bool removeUngrantedCommands = false;
};

struct PackagingSection {
    std::vector<std::string> icons;
};

/// The compiled-in configuration, filled from constants at every start.
struct ApplicationSettings {
    std::string applicationName;
    std::string version;
    std::string identifier;
    ApplicationSection app;
    BuildSection build;
    PackagingSection bundle;
    /// Plugin name to its settings; member order is kept as written.
    std::map<std::string, nlohmann::ordered_json, std::less<>> pluginSettings;
};

/// The update endpoint and public key this program was built with (build settings).
struct UpdaterBuildSettings {
    std::string_view endpoint;
    std::string_view pubkey;
};
UpdaterBuildSettings updater_build_settings() noexcept;

/// Builds the configuration from its constants. Fails only when a constant text does not parse.
std::expected<ApplicationSettings, std::string> build_application_settings();

}  // namespace quillmere
