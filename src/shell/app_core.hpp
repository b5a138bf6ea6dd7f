#pragma once

#include "shell/app.hpp"
#include "shell/invoke_key.hpp"
#include "shell/web_environment.hpp"
#include "shell/web_window.hpp"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quillmere::shell {

/// The shell's state behind every AppHandle. Built once; the members above `windows` never change
/// after the build, so any thread may read them. `windows` and `environment` belong to the main thread.
struct AppCore {
    ApplicationContext context;
    std::vector<std::unique_ptr<Plugin>> plugins;
    ManagedState managed;
    SetupHook setup;
    CommandHandler handler;
    InvokeKey invoke_key;
    std::unique_ptr<WebEnvironment> environment;
    std::map<std::string, std::unique_ptr<WebWindow>, std::less<>> windows;
    std::atomic<int> exit_code{0};

    AppCore(ApplicationContext context, InvokeKey key) : context(std::move(context)), invoke_key(std::move(key)) {}

    /// Creates the windows whose `create` flag is on; their web views are controlled by automation
    /// when a test build's WebDriver session asks for them.
    void create_windows(const std::shared_ptr<AppCore>& self, bool controlled_by_automation = false);
    /// Runs the setup hook once the windows exist; its error is fatal.
    void run_setup(const std::shared_ptr<AppCore>& self);
    /// One bridge message from a window: key check, route, run, answer.
    void on_bridge_message(const std::shared_ptr<AppCore>& self, WebWindow& window, std::string text, JSCContext* js,
                           WebKitScriptMessageReply* reply);
    Plugin* find_plugin(std::string_view name) const noexcept;
};

/// Applies a window's settings as this platform can.
WindowOptions window_options(const WindowSettings& settings);

}  // namespace quillmere::shell
