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

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    auto* target = static_cast<AutomationTarget*>(data);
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
