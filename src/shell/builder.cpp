/*
 * Builder only gathers added plugins, the setup hook, the command handler and managed state; the
 * consuming build checks the display and the asset table, puts the eight core plugins ahead of the
 * added ones, refuses duplicate names, initialises every plugin with its settings entry, then
 * moves all of it into one shared AppCore handed out as an App.
 */
#include "shell/builder.hpp"

#include "shell/app_core.hpp"
#include "shell/main_thread.hpp"
#include "shell/window_plugin.hpp"

#include <gtk/gtk.h>

#include <array>

namespace quillmere::shell {

Builder::Builder() = default;

Builder& Builder::plugin(std::unique_ptr<Plugin> plugin) {
    plugins_.push_back(std::move(plugin));
    return *this;
}

Builder& Builder::setup(SetupHook hook) {
    setup_ = std::move(hook);
    return *this;
}

Builder& Builder::invoke_handler(CommandHandler handler) {
    handler_ = std::move(handler);
    return *this;
}

std::expected<App, std::string> Builder::build(ApplicationContext context) && {
    // Marked before GTK starts, so the thread that opens the display is the one later checks treat
    // as main.
    mark_main_thread();
    if (!gtk_init_check(nullptr, nullptr)) return std::unexpected(std::string("cannot open the display"));
    if (!context.assets) return std::unexpected(std::string("the context carries no asset table"));

    std::vector<std::unique_ptr<Plugin>> plugins;
    static constexpr std::array<std::string_view, 8> core_plugins{"path", "event",     "window", "webview",
                                                                  "app",  "resources", "image",  "menu"};
    for (std::string_view name : core_plugins) {
        // Only "window" has its own plugin class; the other seven core names become plain
        // CorePlugin instances.
        if (name == "window")
            plugins.push_back(std::make_unique<WindowPlugin>());
        else
            plugins.push_back(std::make_unique<CorePlugin>(name));
    }
    for (auto& plugin : plugins_) {
        // Each added plugin is compared with the core ones and the added ones before it: a second
        // plugin named "event" ends the build with "plugin event is registered twice".
        for (const auto& known : plugins)
            if (known->name() == plugin->name())
                return std::unexpected("plugin " + std::string(plugin->name()) + " is registered twice");
        plugins.push_back(std::move(plugin));
    }
    // A plugin without an entry in the settings map gets this null value, which outlives the call.
    static const nlohmann::ordered_json no_settings;
    for (auto& plugin : plugins) {
        const auto& map = context.settings.pluginSettings;
        const auto entry = map.find(plugin->name());
        // The first failing plugin stops the build; the plugins after it are never initialised.
        if (auto ready = plugin->initialize(entry == map.end() ? no_settings : entry->second); !ready)
            return std::unexpected("plugin " + std::string(plugin->name()) + ": " + ready.error());
    }

    // Throws when no randomness is available, so that failure leaves build as an exception, not as
    // an unexpected.
    auto key = InvokeKey::generate();
    auto core = std::make_shared<AppCore>(std::move(context), std::move(key));
    core->plugins = std::move(plugins);
    core->managed = std::move(state_);
    core->setup = std::move(setup_);
    core->handler = std::move(handler_);
    // Built last, from core->context, because the context was moved into the core above.
    core->environment = std::make_unique<WebEnvironment>(profile_for(core->context.settings.identifier), *core->context.assets);
    return App(std::move(core));
}

}  // namespace quillmere::shell
