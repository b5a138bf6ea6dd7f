/*
 * Assembles the application's settings from constants compiled into this file: one main window,
 * the parsed development URL, the frontend folder, the icon list and the updater plugin's JSON.
 * The updater endpoint and public key come from build macros, and the #error checks stop the build
 * if either macro is missing. Only the development URL parse can fail, and that failure is
 * returned as text.
 */
#include "config/application_settings.hpp"

#ifndef QM_UPDATER_ENDPOINT
#error "QM_UPDATER_ENDPOINT is set by the build (config/CMakeLists.txt)"
#endif
#ifndef QM_UPDATER_PUBKEY
#error "QM_UPDATER_PUBKEY is set by the build (config/CMakeLists.txt)"
#endif

namespace quillmere {

namespace {

constexpr std::string_view application_name = "Quillmere";
constexpr std::string_view application_version = "0.2.23";
constexpr std::string_view application_identifier = "app.quillmere.client";
constexpr std::string_view development_url = "http://127.0.0.1:1420/";
constexpr std::string_view frontend_directory = "../dist";
constexpr std::string_view bundle_icons[] = {
    "icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns", "icons/icon.ico",
};

// Builds the single window that build_application_settings adds. Its size and minimums are in
// pixels: it opens at 1600 by 1000 and cannot shrink below 1280 by 800.
WindowSettings main_window() {
    WindowSettings w;
    w.label = "main";
    w.create = true;
    w.url = WindowUrl{WindowUrl::Kind::AppPath, "index.html"};
    w.dragDropEnabled = true;
    w.center = false;
    w.width = 1600;
    w.height = 1000;
    w.minWidth = 1280;
    w.minHeight = 800;
    w.resizable = true;
    w.maximizable = true;
    w.minimizable = true;
    w.closable = true;
    w.title = std::string(application_name);  // a copy of its own
    w.fullscreen = false;
    w.focus = true;
    w.focusable = true;
    w.transparent = false;
    w.maximized = false;
    w.visible = true;
    w.decorations = true;
    w.titleBarStyle = TitleBarStyle::Plain;
    w.shadow = true;
    w.backgroundColor = Color{0x08, 0x0b, 0x0f, 0xff};  // shown until the page paints
    w.allowLinkPreview = true;
    w.scrollBarStyle = ScrollBarStyle::Default;
    w.generalAutofillEnabled = true;
    return w;
}

// ordered_json keeps keys in insertion order, so the output always lists endpoints, then pubkey,
// then windows. The endpoints array always holds exactly the one build endpoint.
nlohmann::ordered_json updater_settings() {
    const auto build = updater_build_settings();
    nlohmann::ordered_json settings;
    settings["endpoints"] = nlohmann::ordered_json::array({std::string(build.endpoint)});
    settings["pubkey"] = std::string(build.pubkey);
    settings["windows"] = {{"installMode", "passive"}};
    return settings;
}

}  // namespace

UpdaterBuildSettings updater_build_settings() noexcept { return {QM_UPDATER_ENDPOINT, QM_UPDATER_PUBKEY}; }

std::expected<ApplicationSettings, std::string> build_application_settings() {
    ApplicationSettings settings;
    settings.applicationName = application_name;
    settings.version = application_version;
    settings.identifier = application_identifier;

    settings.app.windows.push_back(main_window());

    auto dev_url = parse_url(development_url);
    // The message names the URL and then gives the parser's reason, in the form development URL
    // "…": reason.
    if (!dev_url) return std::unexpected("development URL \"" + std::string(development_url) + "\": " + dev_url.error());
    settings.build.developmentUrl = std::move(*dev_url);
    settings.build.frontendDirectory.kind = FrontendDist::Kind::Directory;
    settings.build.frontendDirectory.directory = frontend_directory;

    // Copies all five icon paths, keeping their order.
    settings.bundle.icons.assign(std::begin(bundle_icons), std::end(bundle_icons));
    settings.pluginSettings.emplace("updater", updater_settings());
    return settings;
}

}  // namespace quillmere
