/*
 * Checks how route_command sorts a command name from a given caller into a plugin call, an
 * application call or a refusal, using the permission authority of the generated application
 * context. A name of the form plugin:NAME|COMMAND passes only when a grant covers that caller. The
 * app's own commands pass from any name, but only from the app's own page. The last test checks
 * that page_origin takes the origin from the caller's page address.
 */
#include "app/context_assembly.hpp"
#include "shell/command_route.hpp"

#include <gtest/gtest.h>

namespace quillmere::shell {
namespace {

// An empty asset table is enough here, because the tests only read the permission authority built
// beside it.
const EmbeddedAssetData no_assets{};

const PermissionAuthority& authority() {
    // Built once, on first use, and kept for the whole run. A failure to generate the context is
    // thrown with its detail, so the first test that needs the authority fails at that point.
    static const ApplicationContext context = [] {
        auto built = generated_context(EmbeddedAssetTable(no_assets));
        if (!built) throw std::runtime_error(built.error().detail);
        return std::move(*built);
    }();
    return context.permissionAuthority;
}

// The caller every grant is expected to cover: the main window showing the app's start page on its
// own scheme.
CallerContext main_page() { return {"main", "main", "quillmere://localhost/index.html", true}; }

// The same window label with a remote page loaded. Only the page address and the final flag differ
// from main_page, and every command from it is refused.
CallerContext remote_page_in_main() { return {"main", "main", "https://example.com/", false}; }

// Another window showing the app's own page. No grant names its label, so even a command granted
// to the main window is refused.
CallerContext other_window() { return {"settings", "settings", "quillmere://localhost/index.html", true}; }

TEST(CommandRoute, PluginNamesNeedAGrantForTheCaller) {
    using Kind = CommandRoute::Kind;
    // plugin_or_error holds the plugin name when the route should pass and the full refusal text
    // when it should not; command is left empty for refusals.
    struct Case {
        const char* name;
        CallerContext caller;
        Kind kind;
        const char* plugin_or_error;
        const char* command;
    };
    // Of the window plugin, only is_fullscreen, set_fullscreen and internal_toggle_maximize are
    // granted. Other window commands, the updater's check and a name with no command part are
    // refused, and each message quotes the whole name.
    const Case cases[] = {
        {"plugin:window|is_fullscreen", main_page(), Kind::plugin, "window", "is_fullscreen"},
        {"plugin:window|set_fullscreen", main_page(), Kind::plugin, "window", "set_fullscreen"},
        {"plugin:window|internal_toggle_maximize", main_page(), Kind::plugin, "window", "internal_toggle_maximize"},
        {"plugin:window|close", main_page(), Kind::refused, "Command plugin:window|close not allowed by ACL", ""},
        {"plugin:window|set_size", main_page(), Kind::refused, "Command plugin:window|set_size not allowed by ACL", ""},
        {"plugin:window|maximize", main_page(), Kind::refused, "Command plugin:window|maximize not allowed by ACL", ""},
        {"plugin:window|start_dragging", main_page(), Kind::refused, "Command plugin:window|start_dragging not allowed by ACL",
         ""},
        {"plugin:window|set_simple_fullscreen", main_page(), Kind::refused,
         "Command plugin:window|set_simple_fullscreen not allowed by ACL", ""},
        {"plugin:updater|check", main_page(), Kind::refused, "Command plugin:updater|check not allowed by ACL", ""},
        {"plugin:window", main_page(), Kind::refused, "Command plugin:window not allowed by ACL", ""},
        {"plugin:window|is_fullscreen", other_window(), Kind::refused, "Command plugin:window|is_fullscreen not allowed by ACL",
         ""},
        {"plugin:window|is_fullscreen", remote_page_in_main(), Kind::refused,
         "Command plugin:window|is_fullscreen not allowed by ACL", ""},
        {"plugin:window|set_fullscreen", remote_page_in_main(), Kind::refused,
         "Command plugin:window|set_fullscreen not allowed by ACL", ""},
    };
    for (const auto& c : cases) {
        // The same name appears with several callers, so the trace names the window and page as
        // well as the command.
        SCOPED_TRACE(std::string(c.name) + " from " + c.caller.window_label + " at " + c.caller.page_url);
        const CommandRoute route = route_command(c.name, c.caller, authority());
        EXPECT_EQ(route.kind, c.kind);
        // A refused route is checked only for its message; plugin and command are compared only
        // when the route passes.
        if (c.kind == Kind::refused) {
            EXPECT_EQ(route.error, c.plugin_or_error);
        } else {
            EXPECT_EQ(route.plugin, c.plugin_or_error);
            EXPECT_EQ(route.command, c.command);
        }
    }
}

TEST(CommandRoute, TheAppsOwnCommandsPassFromItsOwnPageOnly) {
    const CommandRoute own = route_command("connect_cockatrice", main_page(), authority());
    EXPECT_EQ(own.kind, CommandRoute::Kind::application);
    EXPECT_EQ(own.command, "connect_cockatrice");
    // Any name at all reaches the handler, which answers the ones it does not know as not found.
    EXPECT_EQ(route_command("no_such_command", main_page(), authority()).kind, CommandRoute::Kind::application);

    // The same name from a remote page in the main window is refused, with the same message form
    // as the plugin commands.
    const CommandRoute remote = route_command("connect_cockatrice", remote_page_in_main(), authority());
    EXPECT_EQ(remote.kind, CommandRoute::Kind::refused);
    EXPECT_EQ(remote.error, "Command connect_cockatrice not allowed by ACL");
}

TEST(CommandRoute, TheOriginIsTheWebViewsAddress) {
    // The app's own page gives Local; any other page gives Remote and carries its address
    // unchanged.
    EXPECT_EQ(page_origin(main_page()).kind, PageOrigin::Kind::Local);
    const CallerContext caller = remote_page_in_main();
    const PageOrigin remote = page_origin(caller);
    EXPECT_EQ(remote.kind, PageOrigin::Kind::Remote);
    EXPECT_EQ(remote.url, "https://example.com/");
}

}  // namespace
}  // namespace quillmere::shell
