#include "shell/automation.hpp"

#include "shell/fatal.hpp"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace quillmere::shell {
namespace {

struct Version {
    guint64 major = 0, minor = 0, micro = 0;
};

Version parse_version(std::string_view text) {
    Version version;
    guint64* parts[] = {&version.major, &version.minor, &version.micro};
    for (guint64* part : parts) {
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *part);
        if (error != std::errc{} || end == text.data() + text.size() || *end != '.') break;
        text.remove_prefix(static_cast<std::size_t>(end - text.data()) + 1);
    }
    return version;
}

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
    auto* target = static_cast<AutomationTarget*>(data);
    return at_c_boundary([&] { return target->create_view(); });
}

// The end-to-end tests reach loopback stand-ins for outside services (HTTPS under the services' own
// host names) through a plain HTTP proxy named by QM_TEST_HTTPS_PROXY ("http://127.0.0.1:port"),
// set for automation sessions only. WebDriver's own `proxy` capability cannot serve: the driver hands
// `sslProxy` to the engine as an https:// proxy, whose certificate is checked against the system's
// trust store, and its SOCKS and auto-configuration forms never reach https requests.
void apply_test_proxy(WebKitWebContext* context) {
    const char* proxy = std::getenv("QM_TEST_HTTPS_PROXY");
    if (!proxy || !*proxy) return;
    WebKitNetworkProxySettings* settings = webkit_network_proxy_settings_new(nullptr, nullptr);
    webkit_network_proxy_settings_add_proxy_for_scheme(settings, "https", proxy);
    webkit_website_data_manager_set_network_proxy_settings(webkit_web_context_get_website_data_manager(context),
                                                           WEBKIT_NETWORK_PROXY_MODE_CUSTOM, settings);
    webkit_network_proxy_settings_free(settings);
}

void on_automation_started(WebKitWebContext* context, WebKitAutomationSession* session, gpointer data) {
    auto* target = static_cast<AutomationTarget*>(data);
    apply_test_proxy(context);
    // The driver compares these with the session's capabilities (browserName, browserVersion).
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, target->name.c_str());
    const Version version = parse_version(target->version);
    webkit_application_info_set_version(info, version.major, version.minor, version.micro);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), target);
}

}  // namespace

bool automation_requested() {
    const char* value = std::getenv("QM_TEST_AUTOMATION");
    return value && std::string_view(value) == "1";
}

void accept_automation(WebKitWebContext* context, AutomationTarget target) {
    auto* kept = new AutomationTarget(std::move(target));  // lives as long as the process
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), kept);
}

}  // namespace quillmere::shell
