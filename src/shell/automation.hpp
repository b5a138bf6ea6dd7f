#pragma once

// Test builds only (QM_TEST_FAULTS): lets WebKit's WebDriver service (WebKitWebDriver) drive the
// real window. Never compiled into the normal build.

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace quillmere::shell {

/// Whether this start waits for a WebDriver session: QM_TEST_AUTOMATION=1 in the environment, which
/// the end-to-end helper gives the driver service and so the program it launches.
bool automation_requested();

/// What a session is told about the program, and how it gets its browsing context.
struct AutomationTarget {
    std::string name;
    std::string version;  // "major.minor.micro"
    /// Runs on the main thread when the session asks for a browsing context. Returns a web view
    /// created as controlled by automation, or null to refuse (the app has one window only).
    std::function<WebKitWebView*()> create_view;
};

/// Allows automation on the context and answers its sessions with the target. Main thread only;
/// the target lives as long as the process.
void accept_automation(WebKitWebContext* context, AutomationTarget target);

}  // namespace quillmere::shell
