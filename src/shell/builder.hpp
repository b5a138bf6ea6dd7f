#pragma once

#include "shell/app.hpp"

namespace quillmere::shell {

/// Assembles the shell: plugins, the setup hook, managed state and the command handler, then builds
/// it from the application context.
class Builder {
public:
    /// The defaults: no added plugin, a setup hook that does nothing, no managed state, and a command
    /// handler that takes no name (so every name is answered "not found").
    Builder();

    Builder& plugin(std::unique_ptr<Plugin> plugin);
    Builder& setup(SetupHook hook);
    Builder& invoke_handler(CommandHandler handler);
    /// Keeps one value per type for the life of the process; a second value of a type is dropped.
    template <class T>
    Builder& manage(T value) {
        state_.manage(std::move(value));
        return *this;
    }
    template <class T, class... Args>
    Builder& emplace(Args&&... args) {
        state_.emplace<T>(std::forward<Args>(args)...);
        return *this;
    }

    /// Opens the display, registers the core plugins (path, event, window, webview, app, resources,
    /// image, menu) before the added ones, initialises every plugin with its entry of the settings'
    /// plugin map, makes the invoke key and the web environment. Main thread only.
    std::expected<App, std::string> build(ApplicationContext context) &&;

private:
    std::vector<std::unique_ptr<Plugin>> plugins_;
    SetupHook setup_;
    CommandHandler handler_;
    ManagedState state_;
};

}  // namespace quillmere::shell
