#pragma once

#include "shell/gobject_ptr.hpp"
#include "shell/web_environment.hpp"
#include "shell/window_fit.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quillmere::shell {

/// What the shell applies of a window's settings on this platform.
struct WindowOptions {
    std::string label;
    std::string title;
    std::string url;  // the page's address
    double width = 800;
    double height = 600;
    std::optional<double> min_width, min_height, max_width, max_height;
    std::optional<double> x, y;
    bool center = false;
    bool resizable = true;
    bool closable = true;
    bool decorations = true;
    bool fullscreen = false;
    bool maximized = false;
    bool visible = true;
    bool focus = true;
    bool focusable = true;
    bool always_on_top = false;
    bool always_on_bottom = false;
    bool skip_taskbar = false;
    bool devtools = false;
    std::optional<std::array<std::uint8_t, 4>> background;  // red, green, blue, alpha
    /// Set only by test builds that a WebDriver session drives: the web view is created for the
    /// session, and the session's close request closes the window.
    bool controlled_by_automation = false;
};

/// An RGBA image referred to in place (the icon's pixels are a constant of the program).
struct IconImage {
    std::span<const std::uint8_t> rgba;
    int width = 0;
    int height = 0;
};

/// One top-level window with its web view. GTK and WebKit are touched only here and only on the
/// main thread; the rest of the shell sees navigate, the fullscreen state and the bridge's messages.
class WebWindow {
public:
    struct Events {
        /// A bridge message. js and reply carry one reference each for the handler, which releases
        /// them on the main thread once it has answered (or decided not to).
        std::function<void(WebWindow&, std::string text, JSCContext* js, WebKitScriptMessageReply* reply)> on_message;
        /// The window is gone (closed by the user or destroyed).
        std::function<void(WebWindow&)> on_destroyed;
    };

    WebWindow(const WindowOptions& options, std::optional<IconImage> icon, WebEnvironment& environment,
              const std::string& bridge_script, Events events);
    ~WebWindow();
    WebWindow(const WebWindow&) = delete;
    WebWindow& operator=(const WebWindow&) = delete;

    const std::string& label() const noexcept { return label_; }
    void navigate(const std::string& url);
    /// The web view's current address: the only source of a request's origin.
    std::string current_url() const;

    bool is_fullscreen() const;
    /// Asks the window manager for the state; done runs once the window reports it, at once when it
    /// is already in that state, or after a bound when the window manager does not apply it.
    void set_fullscreen(bool on, std::move_only_function<void()> done);

    WebKitUserContentManager* content_manager() const noexcept { return content_.get(); }
    WebKitWebView* web_view() const noexcept { return view_; }
    GtkWindow* gtk_window() const noexcept { return window_; }

private:
    struct PendingFullscreen {
        bool wanted;
        std::move_only_function<void()> done;
    };

    static gboolean on_message_signal(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer self);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer self);
    static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self);
    static void on_destroy(GtkWidget*, gpointer self);
    static void on_close_request(WebKitWebView*, gpointer self);
    static gboolean on_fullscreen_bound(gpointer self);
    static gboolean on_frame_event(GtkWidget*, GdkEvent* event, gpointer self);
    void settle_fullscreen(bool reached_only);
    void set_size_hints(std::optional<int> min_width, std::optional<int> min_height);
    void fit_to_screen();

    std::string label_;
    Events events_;
    GObjectPtr<WebKitUserContentManager> content_;
    GtkWindow* window_ = nullptr;  // owned by GTK's toplevel list until destroyed
    WebKitWebView* view_ = nullptr;  // owned by the window
    std::vector<PendingFullscreen> pending_fullscreen_;
    // The configured size and minimum, and what the window was last fitted to on its screen.
    WindowSizeRequest requested_;
    std::optional<int> max_width_, max_height_;
    std::optional<FrameExtents> fitted_frame_;
    std::optional<ScreenRect> fitted_work_area_;
    bool placing_ = true;  // until the window manager has announced the frame
    guint fullscreen_bound_source_ = 0;
    bool destroyed_ = false;
};

}  // namespace quillmere::shell
