/*
 * Describes one window's configuration as plain values with defaults, together with the small
 * value types they use. Optional members keep an absent key apart from any given value, and the
 * helper structs compare member by member through defaulted ==. WindowSettings::visit names every
 * member under its configuration key in declaration order, so code that reads, writes or checks
 * settings can walk them generically instead of naming each one.
 */
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillmere {

/// A window's page: a path inside the application's front end, or a URL of any scheme.
struct WindowUrl {
    // A default WindowUrl is an AppPath with an empty value.
    enum class Kind : std::uint8_t { AppPath, External, CustomProtocol };
    Kind kind = Kind::AppPath;
    std::string value;
    bool operator==(const WindowUrl&) const = default;
};

/// The margin kept free when a window is kept from overflowing its monitor.
struct PreventOverflowMargin {
    double width = 0;
    double height = 0;
    bool operator==(const PreventOverflowMargin&) const = default;
};
using PreventOverflow = std::variant<bool, PreventOverflowMargin>;

struct LogicalPosition {
    double x = 0;
    double y = 0;
    bool operator==(const LogicalPosition&) const = default;
};

struct Color {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    // Alpha defaults to 255, the top of its range, while the colour channels default to 0.
    std::uint8_t alpha = 255;
    bool operator==(const Color&) const = default;
};

// Every member except the effect list is optional, so an absent state, radius or color stays
// distinct from a given one.
struct WindowEffects {
    std::vector<std::string> effects;
    std::optional<std::string> state;
    std::optional<double> radius;
    std::optional<Color> color;
    bool operator==(const WindowEffects&) const = default;
};

enum class Theme : std::uint8_t { Light, Dark };
enum class TitleBarStyle : std::uint8_t { Plain, Transparent, Overlay };
enum class BackgroundThrottling : std::uint8_t { Disabled, Suspend, Throttle };
enum class ScrollBarStyle : std::uint8_t { Default, FluentOverlay };

/// One window's 61 settings under their configuration keys. Sizes are pixels.
struct WindowSettings {
    std::string label;
    bool create = true;
    WindowUrl url;
    std::optional<std::string> userAgent;
    bool dragDropEnabled = true;
    bool center = false;
    // x and y are separate optionals, so one can be set without the other, and center is a
    // separate flag beside them.
    std::optional<double> x;
    std::optional<double> y;
    // Width and height are never absent: a window left at its defaults is 800 by 600.
    double width = 800;
    double height = 600;
    // Each limit is its own optional, so a window may have a minimum width without any maximum.
    std::optional<double> minWidth;
    std::optional<double> minHeight;
    std::optional<double> maxWidth;
    std::optional<double> maxHeight;
    // Three states: absent, a bool, or a margin; a margin of zero width and height is still a
    // different alternative from true.
    std::optional<PreventOverflow> preventOverflow;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    std::string title;
    bool fullscreen = false;
    bool focus = true;
    bool focusable = true;
    bool transparent = false;
    bool maximized = false;
    bool visible = true;
    bool decorations = true;
    bool alwaysOnBottom = false;
    bool alwaysOnTop = false;
    bool visibleOnAllWorkspaces = false;
    bool contentProtected = false;
    bool skipTaskbar = false;
    std::optional<std::string> windowClassname;
    std::optional<Theme> theme;
    TitleBarStyle titleBarStyle = TitleBarStyle::Plain;
    std::optional<LogicalPosition> trafficLightPosition;
    bool hiddenTitle = false;
    bool acceptFirstMouse = false;
    std::optional<std::string> tabbingIdentifier;
    std::optional<std::string> additionalBrowserArgs;
    bool shadow = true;
    std::optional<WindowEffects> windowEffects;
    bool incognito = false;
    std::optional<std::string> parent;
    std::optional<std::string> proxyUrl;
    bool zoomHotkeysEnabled = false;
    bool browserExtensionsEnabled = false;
    bool useHttpsScheme = false;
    // Three states: absent, explicitly true, explicitly false.
    std::optional<bool> devtools;
    std::optional<Color> backgroundColor;
    std::optional<BackgroundThrottling> backgroundThrottling;
    bool javascriptDisabled = false;
    bool allowLinkPreview = true;
    bool disableInputAccessoryView = false;
    std::optional<std::filesystem::path> dataDirectory;
    // Exactly 16 bytes whenever present.
    std::optional<std::array<std::uint8_t, 16>> dataStoreIdentifier;
    ScrollBarStyle scrollBarStyle = ScrollBarStyle::Default;
    std::optional<std::string> activityName;
    std::optional<std::string> createdByActivityName;
    std::optional<std::string> requestedBySceneIdentifier;
    bool generalAutofillEnabled = true;

    /// Calls fn(key, member) for every setting in the order of the configuration keys, so that
    /// readers (and tests) can walk all 61 without naming each.
    template <class Self, class Fn>
    static void visit(Self& s, Fn&& fn);
};

// Self is deduced, so const settings hand fn const references and mutable settings mutable ones.
// fn gets a string literal key and a reference to a member of whatever type that member has, so it
// must accept every member type here, for instance through overloads or a generic lambda.
template <class Self, class Fn>
void WindowSettings::visit(Self& s, Fn&& fn) {
    // The calls follow the declaration order exactly; a new member needs its own call here, or
    // every walk through visit skips it.
    fn("label", s.label);
    fn("create", s.create);
    fn("url", s.url);
    fn("userAgent", s.userAgent);
    fn("dragDropEnabled", s.dragDropEnabled);
    fn("center", s.center);
    fn("x", s.x);
    fn("y", s.y);
    fn("width", s.width);
    fn("height", s.height);
    fn("minWidth", s.minWidth);
    fn("minHeight", s.minHeight);
    fn("maxWidth", s.maxWidth);
    fn("maxHeight", s.maxHeight);
    fn("preventOverflow", s.preventOverflow);
    fn("resizable", s.resizable);
    fn("maximizable", s.maximizable);
    fn("minimizable", s.minimizable);
    fn("closable", s.closable);
    fn("title", s.title);
    fn("fullscreen", s.fullscreen);
    fn("focus", s.focus);
    fn("focusable", s.focusable);
    fn("transparent", s.transparent);
    fn("maximized", s.maximized);
    fn("visible", s.visible);
    fn("decorations", s.decorations);
    fn("alwaysOnBottom", s.alwaysOnBottom);
    fn("alwaysOnTop", s.alwaysOnTop);
    fn("visibleOnAllWorkspaces", s.visibleOnAllWorkspaces);
    fn("contentProtected", s.contentProtected);
    fn("skipTaskbar", s.skipTaskbar);
    fn("windowClassname", s.windowClassname);
    fn("theme", s.theme);
    fn("titleBarStyle", s.titleBarStyle);
    fn("trafficLightPosition", s.trafficLightPosition);
    fn("hiddenTitle", s.hiddenTitle);
    fn("acceptFirstMouse", s.acceptFirstMouse);
    fn("tabbingIdentifier", s.tabbingIdentifier);
    fn("additionalBrowserArgs", s.additionalBrowserArgs);
    fn("shadow", s.shadow);
    fn("windowEffects", s.windowEffects);
    fn("incognito", s.incognito);
    fn("parent", s.parent);
    fn("proxyUrl", s.proxyUrl);
    fn("zoomHotkeysEnabled", s.zoomHotkeysEnabled);
    fn("browserExtensionsEnabled", s.browserExtensionsEnabled);
    fn("useHttpsScheme", s.useHttpsScheme);
    fn("devtools", s.devtools);
    fn("backgroundColor", s.backgroundColor);
    fn("backgroundThrottling", s.backgroundThrottling);
    fn("javascriptDisabled", s.javascriptDisabled);
    fn("allowLinkPreview", s.allowLinkPreview);
    fn("disableInputAccessoryView", s.disableInputAccessoryView);
    fn("dataDirectory", s.dataDirectory);
    fn("dataStoreIdentifier", s.dataStoreIdentifier);
    fn("scrollBarStyle", s.scrollBarStyle);
    fn("activityName", s.activityName);
    fn("createdByActivityName", s.createdByActivityName);
    fn("requestedBySceneIdentifier", s.requestedBySceneIdentifier);
    // 61 calls in all, one per member.
    fn("generalAutofillEnabled", s.generalAutofillEnabled);
}

}  // namespace quillmere
