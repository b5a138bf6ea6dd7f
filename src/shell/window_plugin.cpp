/*
 * Answers the page's fullscreen query and setter for one window and hands every other command back
 * by returning false. Both commands resolve their target through target_window; set_fullscreen
 * answers only later, from the window's done callback.
 */
#include "shell/window_plugin.hpp"

#include "shell/app.hpp"
#include "shell/web_window.hpp"

namespace quillmere::shell {
namespace {

// The window a command names by its `label` argument, or the calling window.
WebWindow* target_window(const Invocation& invocation, const AppHandle& app, std::string& error) {
    std::string label = invocation.caller.window_label;
    // A null label counts as no label, so the calling window stays the target.
    if (const auto it = invocation.args.find("label"); it != invocation.args.end() && !it->is_null()) {
        if (!it->is_string()) {
            error = "the window label must be a text";
            return nullptr;
        }
        label = it->get<std::string>();
    }
    WebWindow* window = app.window(label);
    if (!window) error = "window not found: " + label;
    return window;
}

}  // namespace

bool WindowPlugin::handle(std::string_view command, Invocation& invocation, const AppHandle& app) {
    if (command != "is_fullscreen" && command != "set_fullscreen") return false;
    std::string error;
    WebWindow* window = target_window(invocation, app, error);
    if (!window) {
        invocation.responder.reject(std::move(error));
        return true;
    }
    if (command == "is_fullscreen") {
        invocation.responder.resolve(window->is_fullscreen());
        return true;
    }
    const auto value = invocation.args.find("value");
    if (value == invocation.args.end() || !value->is_boolean()) {
        invocation.responder.reject("set_fullscreen needs a boolean value");
        return true;
    }
    // The responder is captured by value, so the reply can still be sent after handle has
    // returned, when the window reports the state or its bound runs out.
    window->set_fullscreen(value->get<bool>(), [responder = invocation.responder] { responder.resolve(nullptr); });
    return true;
}

}  // namespace quillmere::shell
