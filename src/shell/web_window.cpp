#include "shell/web_window.hpp"

#include "shell/bridge_message.hpp"
#include "shell/fatal.hpp"
#include "shell/origin.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string>

#ifdef QM_TEST_FAULTS
#include <nlohmann/json.hpp>

#include <cstdio>
#endif

namespace quillmere::shell {
namespace {

// How long set_fullscreen waits for the window manager before answering anyway: without a window
// manager (or with one that refuses) the state never changes, and the page must not wait forever.
constexpr guint fullscreen_bound_ms = 2000;

int pixels(double value) { return static_cast<int>(value + 0.5); }

ScreenRect work_area(GdkMonitor* monitor) {
    GdkRectangle area{};
    gdk_monitor_get_workarea(monitor, &area);
    return {area.x, area.y, area.width, area.height};
}

// The monitor a window opens on: the one under its configured place, else the primary one (where
// window managers put new windows), else the first.
GdkMonitor* opening_monitor(GdkDisplay* display, std::optional<ScreenPoint> place) {
    if (!display) return nullptr;
    if (place)
        if (GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, place->x, place->y)) return monitor;
    if (GdkMonitor* monitor = gdk_display_get_primary_monitor(display)) return monitor;
    return gdk_display_get_n_monitors(display) > 0 ? gdk_display_get_monitor(display, 0) : nullptr;
}

#ifdef QM_TEST_FAULTS
void report(const char* event, const char* uri) {
    std::printf("QMTEST %s\n", nlohmann::json{{"event", event}, {"url", uri ? uri : ""}}.dump().c_str());
    std::fflush(stdout);
}
#endif

// An address the desktop may open for the page: https with a host, nothing the parser had to guess,
// and no user information ("user:secret@" hides a password, "example.com@" hides the real host).
bool desktop_link(const char* uri) {
    if (!uri) return false;
    GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
    if (!parsed) return false;
    const char* host = g_uri_get_host(parsed);
    const bool https =
        g_strcmp0(g_uri_get_scheme(parsed), "https") == 0 && host && *host && g_uri_get_userinfo(parsed) == nullptr;
    g_uri_unref(parsed);
    return https;
}

// The web view shows nothing until its web process has drawn a frame, and until then the window
// would show the toolkit's own (light) window colour. The window is painted in its configured dark colour
// instead: by the toolkit when it draws, and by the X server as soon as the window is mapped, before
// the toolkit has drawn at all.
void paint_window_background(GtkWindow* window, const GdkRGBA& colour) {
    GtkCssProvider* provider = gtk_css_provider_new();
    gchar* text = gdk_rgba_to_string(&colour);
    const std::string css = std::string("window { background-color: ") + text + "; background-image: none; }";
    g_free(text);
    if (gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr))
        gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window)), GTK_STYLE_PROVIDER(provider),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);

    auto* kept = new GdkRGBA(colour);
    g_signal_connect_data(
        window, "realize", G_CALLBACK(+[](GtkWidget* widget, gpointer data) {
            G_GNUC_BEGIN_IGNORE_DEPRECATIONS
            // The only way to give the X window a background of its own; the toolkit draws over it.
            gdk_window_set_background_rgba(gtk_widget_get_window(widget), static_cast<const GdkRGBA*>(data));
            G_GNUC_END_IGNORE_DEPRECATIONS
        }),
        kept, +[](gpointer data, GClosure*) { delete static_cast<GdkRGBA*>(data); }, G_CONNECT_DEFAULT);
}

// What the toolkit draws for the page outside the page itself (a select's open list) follows the
// page's theme, which the page declares as its theme colour: dark under a dark colour, light under a
// light one. A page that declares none leaves the toolkit as it is.
void follow_theme_colour(GObject* view, GParamSpec*, gpointer) {
    GdkRGBA colour{};
    if (!webkit_web_view_get_theme_color(WEBKIT_WEB_VIEW(view), &colour)) return;
    const double luminance = 0.2126 * colour.red + 0.7152 * colour.green + 0.0722 * colour.blue;
    const gboolean dark = luminance < 0.5;
    GtkSettings* settings = gtk_settings_get_default();
    gboolean current = FALSE;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &current, nullptr);
    if (current != dark) g_object_set(settings, "gtk-application-prefer-dark-theme", dark, nullptr);
}

}  // namespace

WebWindow::WebWindow(const WindowOptions& options, std::optional<IconImage> icon, WebEnvironment& environment,
                     const std::string& bridge_script, Events events)
    : label_(options.label), events_(std::move(events)) {
    content_ = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    const std::string signal = std::string("script-message-with-reply-received::") + bridge_handler_name;
    g_signal_connect(content_.get(), signal.c_str(), G_CALLBACK(&WebWindow::on_message_signal), this);
    webkit_user_content_manager_register_script_message_handler_with_reply(content_.get(), bridge_handler_name, nullptr);
    // Top frame only, and only on the app's origin: no other document ever sees the key.
    const std::string allow = std::string(app_origin) + "/*";
    const char* allow_list[] = {allow.c_str(), nullptr};
    WebKitUserScript* script = webkit_user_script_new(bridge_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(content_.get(), script);
    webkit_user_script_unref(script);

    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(window_, options.title.c_str());
    const auto optional_pixels = [](std::optional<double> value) -> std::optional<int> {
        if (value) return pixels(*value);
        return std::nullopt;
    };
    requested_ = {pixels(options.width), pixels(options.height), optional_pixels(options.min_width),
                  optional_pixels(options.min_height)};
    max_width_ = optional_pixels(options.max_width);
    max_height_ = optional_pixels(options.max_height);
    std::optional<ScreenPoint> place;
    if (!options.center && options.x && options.y) place = ScreenPoint{pixels(*options.x), pixels(*options.y)};
    // The frame is not known before the window manager has taken the window: the content alone is
    // fitted to the monitor it opens on now, and the frame is taken off once it is announced.
    WindowFit fit{requested_.width, requested_.height, requested_.min_width, requested_.min_height, std::nullopt};
    if (GdkMonitor* monitor = opening_monitor(gtk_widget_get_display(GTK_WIDGET(window_)), place))
        fit = fit_window(work_area(monitor), {}, requested_, place);
    gtk_window_set_default_size(window_, fit.width, fit.height);
    set_size_hints(fit.min_width, fit.min_height);
    if (options.center)
        gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
    else if (place)
        gtk_window_move(window_, fit.frame_position.value_or(*place).x, fit.frame_position.value_or(*place).y);
    gtk_window_set_resizable(window_, options.resizable);
    gtk_window_set_deletable(window_, options.closable);
    gtk_window_set_decorated(window_, options.decorations);
    gtk_window_set_keep_above(window_, options.always_on_top);
    gtk_window_set_keep_below(window_, options.always_on_bottom);
    gtk_window_set_skip_taskbar_hint(window_, options.skip_taskbar);
    gtk_window_set_focus_on_map(window_, options.focus);
    gtk_window_set_accept_focus(window_, options.focusable);
    if (icon && icon->width > 0 && icon->height > 0 &&
        icon->rgba.size() >= static_cast<std::size_t>(icon->width) * static_cast<std::size_t>(icon->height) * 4) {
        // The pixels are a constant of the program: referred to, not copied.
        GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(icon->rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon->width, icon->height,
                                                     icon->width * 4, nullptr, nullptr);
        gtk_window_set_icon(window_, pixbuf);
        g_object_unref(pixbuf);
    }

    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", environment.context(), "user-content-manager",
                                         content_.get(), "is-controlled-by-automation",
                                         static_cast<gboolean>(options.controlled_by_automation), nullptr));
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_enable_developer_extras(settings, options.devtools);
    if (options.background) {
        const auto& [r, g, b, a] = *options.background;
        const GdkRGBA colour{r / 255.0, g / 255.0, b / 255.0, a / 255.0};
        webkit_web_view_set_background_color(view_, &colour);
        paint_window_background(window_, colour);
    }
    g_signal_connect(view_, "decide-policy", G_CALLBACK(&WebWindow::on_decide_policy), this);
    g_signal_connect(view_, "notify::theme-color", G_CALLBACK(&follow_theme_colour), nullptr);
    // A page cannot close its window; a driving session closes it when it ends.
    if (options.controlled_by_automation) g_signal_connect(view_, "close", G_CALLBACK(&WebWindow::on_close_request), this);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));

    g_signal_connect(window_, "window-state-event", G_CALLBACK(&WebWindow::on_window_state), this);
    // After the toolkit's own handlers, so that the window's size and place are current.
    gtk_widget_add_events(GTK_WIDGET(window_), GDK_STRUCTURE_MASK | GDK_PROPERTY_CHANGE_MASK);
    for (const char* event : {"map-event", "configure-event", "property-notify-event"})
        g_signal_connect_after(window_, event, G_CALLBACK(&WebWindow::on_frame_event), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(&WebWindow::on_destroy), this);

    if (options.maximized) gtk_window_maximize(window_);
    if (options.fullscreen) gtk_window_fullscreen(window_);
    navigate(options.url);
    if (options.visible) gtk_widget_show_all(GTK_WIDGET(window_));
}

WebWindow::~WebWindow() {
    if (fullscreen_bound_source_) g_source_remove(fullscreen_bound_source_);
    if (!destroyed_ && window_) {
        g_signal_handlers_disconnect_by_data(window_, this);
        g_signal_handlers_disconnect_by_data(view_, this);
        gtk_widget_destroy(GTK_WIDGET(window_));
    }
    if (content_) g_signal_handlers_disconnect_by_data(content_.get(), this);
    // Waiting fullscreen calls are answered by their responders as they are released.
    pending_fullscreen_.clear();
}

void WebWindow::navigate(const std::string& url) {
    if (view_ && navigation_allowed(url)) webkit_web_view_load_uri(view_, url.c_str());
}

std::string WebWindow::current_url() const {
    const char* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
    return uri ? uri : "";
}

bool WebWindow::is_fullscreen() const {
    if (destroyed_ || !window_) return false;
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    return gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}

void WebWindow::set_fullscreen(bool on, std::move_only_function<void()> done) {
    if (destroyed_ || is_fullscreen() == on) {
        done();
        return;
    }
    pending_fullscreen_.push_back({on, std::move(done)});
    if (on)
        gtk_window_fullscreen(window_);
    else
        gtk_window_unfullscreen(window_);
    if (fullscreen_bound_source_) g_source_remove(fullscreen_bound_source_);
    fullscreen_bound_source_ = g_timeout_add(fullscreen_bound_ms, &WebWindow::on_fullscreen_bound, this);
}

void WebWindow::settle_fullscreen(bool reached_only) {
    const bool now = is_fullscreen();
    std::vector<PendingFullscreen> ready;
    std::erase_if(pending_fullscreen_, [&](PendingFullscreen& pending) {
        if (reached_only && pending.wanted != now) return false;
        ready.push_back(std::move(pending));
        return true;
    });
    if (pending_fullscreen_.empty() && fullscreen_bound_source_) {
        g_source_remove(fullscreen_bound_source_);
        fullscreen_bound_source_ = 0;
    }
    for (auto& pending : ready) pending.done();
}

gboolean WebWindow::on_fullscreen_bound(gpointer self) {
    auto* window = static_cast<WebWindow*>(self);
    window->fullscreen_bound_source_ = 0;
    at_c_boundary([&] { window->settle_fullscreen(false); });
    return G_SOURCE_REMOVE;
}

gboolean WebWindow::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
    if (event->changed_mask & GDK_WINDOW_STATE_FULLSCREEN)
        at_c_boundary([&] { static_cast<WebWindow*>(self)->settle_fullscreen(true); });
    return FALSE;
}

void WebWindow::set_size_hints(std::optional<int> min_width, std::optional<int> min_height) {
    GdkGeometry geometry{};
    int hints = 0;
    if (min_width || min_height) {
        geometry.min_width = min_width.value_or(0);
        geometry.min_height = min_height.value_or(0);
        hints |= GDK_HINT_MIN_SIZE;
    }
    if (max_width_ || max_height_) {
        geometry.max_width = max_width_.value_or(G_MAXINT16);
        geometry.max_height = max_height_.value_or(G_MAXINT16);
        hints |= GDK_HINT_MAX_SIZE;
    }
    if (hints) gtk_window_set_geometry_hints(window_, nullptr, &geometry, static_cast<GdkWindowHints>(hints));
}

// Keeps the window with its frame inside the work area of its monitor: the minimum follows the
// monitor the window is on, and while the window is first placed its size and place are corrected
// whenever its frame changes, as a window manager may announce the frame well after the window was
// mapped. Once the window has settled with a known frame, the size and place are the user's and the
// window manager's: a window the user moves keeps where they put it, and one leaving fullscreen gets
// its old size back. A window without decorations has no frame and stays in placing until it has one.
void WebWindow::fit_to_screen() {
    if (destroyed_ || !window_ || !gtk_widget_get_mapped(GTK_WIDGET(window_))) return;
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    if (!gdk) return;
    // The window manager sets the geometry of these states itself.
    constexpr int managed = GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_TILED |
                            GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_WITHDRAWN;
    if (gdk_window_get_state(gdk) & managed) {
        placing_ = false;
        return;
    }
    GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_window_get_display(gdk), gdk);
    if (!monitor) return;
    GdkRectangle outer{};
    gdk_window_get_frame_extents(gdk, &outer);
    int x = 0, y = 0;
    gdk_window_get_origin(gdk, &x, &y);
    const int width = gdk_window_get_width(gdk), height = gdk_window_get_height(gdk);
    const FrameExtents frame{x - outer.x, outer.x + outer.width - (x + width), y - outer.y,
                             outer.y + outer.height - (y + height)};
    // Read while the window manager is between resizing the frame and the window: wait for the next.
    if (frame.left < 0 || frame.right < 0 || frame.top < 0 || frame.bottom < 0) return;
    const ScreenRect area = work_area(monitor);
    const bool frame_changed = frame != fitted_frame_;
    if (!frame_changed && area == fitted_work_area_) {
        // The frame is known and the window has taken the size and place fitted to it.
        if (frame != FrameExtents{}) placing_ = false;
        return;
    }
    fitted_frame_ = frame;
    fitted_work_area_ = area;

    int current_width = 0, current_height = 0;
    gtk_window_get_size(window_, &current_width, &current_height);
    const WindowFit fit = fit_window(area, frame, {current_width, current_height, requested_.min_width, requested_.min_height},
                                     ScreenPoint{outer.x, outer.y});
    set_size_hints(fit.min_width, fit.min_height);
    if (!frame_changed || !placing_) return;
    if (fit.width != current_width || fit.height != current_height) gtk_window_resize(window_, fit.width, fit.height);
    if (fit.frame_position) gtk_window_move(window_, fit.frame_position->x, fit.frame_position->y);
}

gboolean WebWindow::on_frame_event(GtkWidget*, GdkEvent* event, gpointer self) {
    if (event->type == GDK_PROPERTY_NOTIFY &&
        reinterpret_cast<GdkEventProperty*>(event)->atom != gdk_atom_intern_static_string("_NET_FRAME_EXTENTS"))
        return FALSE;
    at_c_boundary([&] { static_cast<WebWindow*>(self)->fit_to_screen(); });
    return FALSE;
}

gboolean WebWindow::on_message_signal(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                      gpointer self) {
    auto* window = static_cast<WebWindow*>(self);
    at_c_boundary([&] {
        std::string text;
        if (jsc_value_is_string(value)) {
            char* raw = jsc_value_to_string(value);
            text = raw ? raw : "";
            g_free(raw);
        }
        if (window->events_.on_message) {
            JSCContext* js = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
            window->events_.on_message(*window, std::move(text), js, webkit_script_message_reply_ref(reply));
        }
    });
    return TRUE;
}

gboolean WebWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer self) {
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        if (uri && at_c_boundary([&] { return navigation_allowed(uri); })) return FALSE;  // the default: go ahead
        webkit_policy_decision_ignore(decision);
#ifdef QM_TEST_FAULTS
        // Test builds only: the window test learns of the refusal without waiting for a load that
        // never comes.
        report("navigation-refused", uri);
#endif
        return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
        // The app opens no second window. A link the user clicked to an https page outside the
        // app (target=_blank) goes to the desktop's browser instead; a script's window.open and
        // every other address are refused.
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        const bool clicked = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
        webkit_policy_decision_ignore(decision);
        if (clicked && desktop_link(uri)) {
#ifdef QM_TEST_FAULTS
            // Test builds record the hand-over instead of starting a browser.
            (void)self;
            report("handed-to-desktop", uri);
#else
            // A desktop without a browser for the address leaves the click without effect.
            GError* error = nullptr;
            if (!gtk_show_uri_on_window(static_cast<WebWindow*>(self)->window_, uri, GDK_CURRENT_TIME, &error))
                g_clear_error(&error);
#endif
        } else {
#ifdef QM_TEST_FAULTS
            report("new-window-refused", uri);
#endif
        }
        return TRUE;
    }
    default: return FALSE;
    }
}

void WebWindow::on_close_request(WebKitWebView*, gpointer self) {
    auto* window = static_cast<WebWindow*>(self);
    if (!window->destroyed_ && window->window_) gtk_widget_destroy(GTK_WIDGET(window->window_));
}

void WebWindow::on_destroy(GtkWidget*, gpointer self) {
    auto* window = static_cast<WebWindow*>(self);
    window->destroyed_ = true;
    window->window_ = nullptr;
    window->view_ = nullptr;
    if (window->fullscreen_bound_source_) {
        g_source_remove(window->fullscreen_bound_source_);
        window->fullscreen_bound_source_ = 0;
    }
    if (window->events_.on_destroyed) at_c_boundary([&] { window->events_.on_destroyed(*window); });
}

}  // namespace quillmere::shell
