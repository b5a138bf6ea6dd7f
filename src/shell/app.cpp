#include "shell/app_core.hpp"

#include "shell/bridge_message.hpp"
#include "shell/command_route.hpp"
#include "shell/fatal.hpp"
#include "shell/main_thread.hpp"
#include "shell/origin.hpp"
#include "runtime/answer_slot.hpp"
#include "runtime/answer_wait.hpp"
#ifdef QM_TEST_FAULTS
#include "shell/automation.hpp"
#include "shell/test_probe.hpp"
#endif

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <openssl/crypto.h>

#include <chrono>
#include <csignal>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>

namespace quillmere::shell {
namespace {

// Answers the page on the main thread; js and reply carry the references taken for this message.
void deliver_text(JSCContext* js, WebKitScriptMessageReply* reply, const std::string& text) {
    JSCValue* value = jsc_value_new_string(js, text.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    webkit_script_message_reply_unref(reply);
    g_object_unref(js);
}

void deliver(JSCContext* js, WebKitScriptMessageReply* reply, CommandOutcome outcome) {
    if (outcome) {
        // A result with text that is not valid UTF-8 must not end the program: replace such bytes.
        return deliver_text(js, reply, outcome->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
    webkit_script_message_reply_return_error_message(reply, outcome.error().c_str());
    webkit_script_message_reply_unref(reply);
    g_object_unref(js);
}

void release(JSCContext* js, WebKitScriptMessageReply* reply) {
    webkit_script_message_reply_unref(reply);
    g_object_unref(js);
}

// How long the main thread waits, inside the message's signal handler, for the answer of a command it
// has just handed to the runtime, when the handler says the answer follows at once (a command that
// only reads published state, started on a worker that was awake). An answer given inside the
// handler reaches the page sooner than one given from a later turn of the main loop. Every other
// command is answered through the main thread's queue without a wait; the wait never holds the main
// thread longer than this, and stops while such waits run out (see AnswerWait).
constexpr std::chrono::microseconds answer_grace{200};

// The main thread's record of how its waits for answers went; touched on the main thread only.
AnswerWait& main_thread_answer_wait() {
    static AnswerWait wait(answer_grace);
    return wait;
}

// Sends delivery to the main thread: to the handler when it is waiting, else through the queue. On the
// main thread itself the answer is delivered at once and the handler waits no longer.
void hand_to_main(AnswerSlot& slot, AnswerSlot::Delivery delivery) {
    if (on_main_thread()) {
        slot.close();
        return delivery();
    }
    if (!slot.offer(delivery)) post_to_main_now(std::move(delivery));
}

}  // namespace

WindowOptions window_options(const WindowSettings& settings) {
    WindowOptions options;
    options.label = settings.label;
    options.title = settings.title;
    // A path inside the front end is served by the app's own scheme; an address is taken as it is
    // (and the window refuses to load it unless it is the app's own).
    if (settings.url.kind == WindowUrl::Kind::AppPath) {
        const std::string_view path = settings.url.value;
        options.url = std::string(app_origin) + "/" + std::string(path.starts_with('/') ? path.substr(1) : path);
    } else {
        options.url = settings.url.value;
    }
    options.width = settings.width;
    options.height = settings.height;
    options.min_width = settings.minWidth;
    options.min_height = settings.minHeight;
    options.max_width = settings.maxWidth;
    options.max_height = settings.maxHeight;
    options.x = settings.x;
    options.y = settings.y;
    options.center = settings.center;
    options.resizable = settings.resizable;
    options.closable = settings.closable;
    options.decorations = settings.decorations;
    options.fullscreen = settings.fullscreen;
    options.maximized = settings.maximized;
    options.visible = settings.visible;
    options.focus = settings.focus;
    options.focusable = settings.focusable;
    options.always_on_top = settings.alwaysOnTop;
    options.always_on_bottom = settings.alwaysOnBottom;
    options.skip_taskbar = settings.skipTaskbar;
    options.devtools = settings.devtools.value_or(false);
    if (settings.backgroundColor) {
        const Color& c = *settings.backgroundColor;
        options.background = std::array<std::uint8_t, 4>{c.red, c.green, c.blue, c.alpha};
    }
    return options;
}

Plugin* AppCore::find_plugin(std::string_view name) const noexcept {
    for (const auto& plugin : plugins)
        if (plugin->name() == name) return plugin.get();
    return nullptr;
}

void AppCore::create_windows(const std::shared_ptr<AppCore>& self, bool controlled_by_automation) {
    std::optional<IconImage> icon;
    if (context.defaultWindowIcon)
        icon = IconImage{context.defaultWindowIcon->rgba, static_cast<int>(context.defaultWindowIcon->width),
                         static_cast<int>(context.defaultWindowIcon->height)};
    for (const WindowSettings& settings : context.settings.app.windows) {
        if (!settings.create || windows.contains(settings.label)) continue;
        std::weak_ptr<AppCore> weak = self;
        WebWindow::Events events;
        events.on_message = [weak](WebWindow& window, std::string text, JSCContext* js, WebKitScriptMessageReply* reply) {
            if (auto core = weak.lock())
                core->on_bridge_message(core, window, std::move(text), js, reply);
            else
                release(js, reply);
        };
        events.on_destroyed = [weak](WebWindow& window) {
            // Released after the destroy signal has run its course, never inside it.
            post_to_main([weak, label = window.label()] {
                auto core = weak.lock();
                if (!core) return;
                core->windows.erase(label);
                if (core->windows.empty()) gtk_main_quit();
            });
        };
        WindowOptions options = window_options(settings);
        options.controlled_by_automation = controlled_by_automation;
        auto window = std::make_unique<WebWindow>(options, icon, *environment, bridge_script(invoke_key, settings.label),
                                                  std::move(events));
#ifdef QM_TEST_FAULTS
        install_test_probe(*window);
        install_test_faults(*window);
#endif
        windows.emplace(settings.label, std::move(window));
    }
}

void AppCore::on_bridge_message(const std::shared_ptr<AppCore>& self, WebWindow& window, std::string text, JSCContext* js,
                                WebKitScriptMessageReply* reply) {
    auto request = parse_bridge_message(text, invoke_key);
    // Whatever the message carried now lives in the parsed request; its text may have held a password.
    OPENSSL_cleanse(text.data(), text.capacity());
    if (!request) {
        if (request.error().kind == BridgeRefusal::Kind::malformed)
            deliver(js, reply, std::unexpected(request.error().error));
        else
            release(js, reply);  // dropped: nothing runs
        return;
    }

    CallerContext caller;
    caller.window_label = window.label();
    caller.webview_label = window.label();
    caller.page_url = window.current_url();  // the web view's address, never the message's word
    caller.app_origin = is_app_origin(caller.page_url);

    auto slot = std::make_shared<AnswerSlot>();
    Invocation invocation{std::move(request->name), std::move(request->args), std::move(caller),
                          Responder(
                              [js, reply, slot](CommandOutcome outcome) mutable {
                                  hand_to_main(*slot, [js, reply, outcome = std::move(outcome)]() mutable {
                                      deliver(js, reply, std::move(outcome));
                                  });
                              },
                              [js, reply, slot](std::string text) mutable {
                                  hand_to_main(*slot, [js, reply, text = std::move(text)] { deliver_text(js, reply, text); });
                              })};

    const CommandRoute route = route_command(invocation.name, invocation.caller, context.permissionAuthority);
    const AppHandle app(self);
    switch (route.kind) {
    case CommandRoute::Kind::refused: invocation.responder.reject(route.error); return;
    case CommandRoute::Kind::plugin: {
        Plugin* plugin = find_plugin(route.plugin);
        if (!plugin || !plugin->handle(route.command, invocation, app))
            invocation.responder.reject(command_not_found_text(invocation.name));
        return;
    }
    case CommandRoute::Kind::application: {
        slot->expect();
        if (!handler || !handler(invocation, app)) {
            invocation.responder.reject(command_not_found_text(invocation.name));  // answered here
            return;
        }
        // An answer that came while the handler ran is given here too.
        AnswerWait& wait = main_thread_answer_wait();
        const auto grace = wait.before_answer(invocation.answers_at_once);
        auto delivery = slot->await(grace);
        if (grace > std::chrono::microseconds::zero()) wait.ended(static_cast<bool>(delivery));
        if (delivery) delivery();
        return;
    }
    }
}

const ApplicationContext& AppHandle::context() const noexcept { return core_->context; }

const ManagedState& AppHandle::managed() const noexcept { return core_->managed; }

const std::vector<std::unique_ptr<Plugin>>& AppHandle::plugins() const noexcept { return core_->plugins; }

WebWindow* AppHandle::window(std::string_view label) const noexcept {
    const auto it = core_->windows.find(label);
    return it == core_->windows.end() ? nullptr : it->second.get();
}

void AppHandle::exit(int code) const {
    post_to_main([core = core_, code] {
        core->exit_code = code;
        core->windows.clear();
        gtk_main_quit();
    });
}

void AppCore::run_setup(const std::shared_ptr<AppCore>& self) {
    AppHandle handle(self);
    if (setup) {
        if (auto done = setup(handle); !done) fatal_exit("Failed to setup app: " + done.error());
    }
}

#ifdef QM_TEST_FAULTS
namespace {

// Test builds only: the windows wait for a WebDriver session, which gets window "main" created for it
// (same page, bridge, key and origin checks as ever); the setup hook follows as usual.
void start_for_automation(const std::shared_ptr<AppCore>& core) {
    AutomationTarget target;
    target.name = core->context.settings.applicationName;
    target.version = core->context.settings.version;
    target.create_view = [weak = std::weak_ptr<AppCore>(core)]() -> WebKitWebView* {
        auto core = weak.lock();
        if (!core || !core->windows.empty()) return nullptr;  // one session, one window
        core->create_windows(core, /*controlled_by_automation=*/true);
        core->run_setup(core);
        const auto main = core->windows.find("main");
        const auto chosen = main != core->windows.end() ? main : core->windows.begin();
        return chosen == core->windows.end() ? nullptr : chosen->second->web_view();
    };
    accept_automation(core->environment->context(), std::move(target));
}

}  // namespace
#endif

namespace {

struct SignalQuit {
    std::shared_ptr<AppCore> core;
    int signal;
};

// A session's end (SIGTERM, SIGHUP) or Ctrl-C ends the program the way a closed window does, so the
// quick-exit handlers run (an unfinished update's folder is removed); the default ending by the
// signal would skip them. The code is the shell's usual 128 + the signal's number.
void quit_on_signals(const std::shared_ptr<AppCore>& core) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        g_unix_signal_add_full(
            G_PRIORITY_HIGH, signal,
            +[](gpointer data) -> gboolean {
                const auto* quit = static_cast<SignalQuit*>(data);
                quit->core->exit_code = 128 + quit->signal;
                gtk_main_quit();
                return G_SOURCE_CONTINUE;
            },
            new SignalQuit{core, signal}, +[](gpointer data) { delete static_cast<SignalQuit*>(data); });
}

}  // namespace

void App::run() {
    quit_on_signals(core_);
    // When the loop is ready: the windows first, then the setup hook, both on the main thread.
    post_to_main([core = core_] {
#ifdef QM_TEST_FAULTS
        if (automation_requested()) {
            start_for_automation(core);
            return;
        }
#endif
        core->create_windows(core);
        core->run_setup(core);
        if (core->windows.empty()) gtk_main_quit();
    });
    gtk_main();
    core_->windows.clear();
    const int code = core_->exit_code.load();
    std::fflush(stdout);
    std::fflush(stderr);
    // Workers of the runtime may still be running tasks: the process ends here without running
    // destructors or exit handlers under their feet; only the quick-exit handlers run (an unfinished
    // update's folder is removed).
    std::quick_exit(code);
}

}  // namespace quillmere::shell
