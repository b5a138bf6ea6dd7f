/*
 * Tests PermissionAuthority, which decides through findGrants whether a command key may run for a
 * window label, webview label and page origin, handing back the grants that apply or nothing. The
 * first tests probe the shared context's tables, the page texts for refused or unknown commands,
 * and the exemption for the application's own commands. The rest build small tables by hand with
 * grant and synthetic_authority to exercise denials, remote contexts, webview patterns, several
 * grants under one key and the limit on grants per key. The file ends by checking GrantTable's
 * ordering and lookup.
 */
#include "config/permission_authority.hpp"
#include "test_context.hpp"

#include <gtest/gtest.h>

namespace quillmere {
namespace {

using testing::built_context;

// One expected decision: a command key asked for from a window label and a webview label under a
// page origin, and whether a grant must apply.
struct Decision {
    std::string_view key;
    std::string_view window;
    std::string_view webview;
    PageOrigin origin;
    bool allowed;
};

// own is the application's local origin; remote is a web page, which no grant of the shared tables
// matches, since each of them has a local context.
constexpr PageOrigin own = PageOrigin::local();
constexpr PageOrigin remote = PageOrigin::remote("https://example.org/index.html");

void expect_decisions(const PermissionAuthority& authority, std::span<const Decision> cases) {
    for (const Decision& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " window=" + std::string(c.window) + " webview=" + std::string(c.webview) +
                     (c.origin.kind == PageOrigin::Kind::Local ? " local" : " remote"));
        const auto grants = authority.findGrants(c.key, c.window, c.webview, c.origin);
        EXPECT_EQ(grants.has_value(), c.allowed);
        // In the shared tables every allowed key has exactly one grant, so an allowed decision
        // must hand back one.
        if (grants) {
            EXPECT_EQ(grants->size(), 1u);
        }
    }
}

TEST(PermissionAuthority, MainWindowWindowCommands) {
    // Only window label main on the local origin is granted; window labels are matched by glob
    // byte for byte, so Main fails.
    const Decision cases[] = {
        {"plugin:window|is_fullscreen", "main", "main", own, true},
        {"plugin:window|set_fullscreen", "main", "main", own, true},  // the capability's extra permission
        {"plugin:window|internal_toggle_maximize", "main", "main", own, true},
        {"plugin:window|title", "main", "main", own, true},
        // another origin, another window label: no grant applies
        {"plugin:window|is_fullscreen", "main", "main", remote, false},
        {"plugin:window|set_fullscreen", "main", "main", remote, false},
        {"plugin:window|is_fullscreen", "settings", "settings", own, false},
        {"plugin:window|is_fullscreen", "Main", "main", own, false},
        {"plugin:window|is_fullscreen", "other", "main", own, false},  // no webview patterns to match
        // commands whose permissions exist in the manifest but are not granted
        {"plugin:window|close", "main", "main", own, false},
        {"plugin:window|set_size", "main", "main", own, false},
        {"plugin:window|maximize", "main", "main", own, false},
        {"plugin:window|set_simple_fullscreen", "main", "main", own, false},
        {"plugin:window|start_dragging", "main", "main", own, false},
        // names that are not grant keys
        {"plugin:window|is-fullscreen", "main", "main", own, false},
        {"plugin:window|allow-is-fullscreen", "main", "main", own, false},
        {"plugin:window", "main", "main", own, false},
        {"is_fullscreen", "main", "main", own, false},
        {"", "main", "main", own, false},
    };
    expect_decisions(built_context().permissionAuthority, cases);
}

// Command names repeat across plugins; each plugin's key is decided on its own.
TEST(PermissionAuthority, SameCommandNameInDifferentPlugins) {
    // Keys of the updater plugin are refused because no stored key starts with plugin:updater|. A
    // hyphenated spelling such as plugin:app|bundle-type is a different key and is refused too.
    const Decision cases[] = {
        {"plugin:resources|close", "main", "main", own, true},
        {"plugin:window|close", "main", "main", own, false},
        {"plugin:menu|set_enabled", "main", "main", own, true},
        {"plugin:window|set_enabled", "main", "main", own, false},
        {"plugin:menu|set_icon", "main", "main", own, true},
        {"plugin:tray|set_icon", "main", "main", own, true},
        {"plugin:window|set_icon", "main", "main", own, false},
        {"plugin:tray|set_title", "main", "main", own, true},
        {"plugin:window|set_title", "main", "main", own, false},
        {"plugin:menu|new", "main", "main", own, true},
        {"plugin:image|new", "main", "main", own, true},
        {"plugin:tray|new", "main", "main", own, true},
        {"plugin:window|create", "main", "main", own, false},
        {"plugin:webview|webview_position", "main", "main", own, true},
        {"plugin:webview|set_webview_position", "main", "main", own, false},
        {"plugin:webview|webview_size", "main", "main", own, true},
        {"plugin:webview|set_webview_size", "main", "main", own, false},
        {"plugin:window|is_enabled", "main", "main", own, true},
        {"plugin:menu|is_enabled", "main", "main", own, true},
        {"plugin:app|version", "main", "main", own, true},
        {"plugin:app|tabletop_shell_version", "main", "main", own, true},
        {"plugin:app|app_hide", "main", "main", own, false},
        {"plugin:app|set_app_theme", "main", "main", own, false},
        {"plugin:app|fetch_data_store_identifiers", "main", "main", own, false},
        {"plugin:app|bundle-type", "main", "main", own, false},
        {"plugin:path|resolve_directory", "main", "main", own, true},
        {"plugin:event|emit_to", "main", "main", own, true},
        {"plugin:menu|set_as_help_menu_for_nsapp", "main", "main", own, true},
        {"plugin:menu|set-as-help-menu-for-nsapp", "main", "main", own, false},
        {"plugin:tray|set_show_menu_on_left_click", "main", "main", own, true},
        {"plugin:webview|print", "main", "main", own, false},
        {"plugin:webview|clear_all_browsing_data", "main", "main", own, false},
        {"plugin:updater|check", "main", "main", own, false},
        {"plugin:updater|download_and_install", "main", "main", own, false},
        {"plugin:resources|close", "main", "main", remote, false},
        {"plugin:menu|popup", "other", "other", own, false},
        {"plugin:tray|new", "main", "main", remote, false},
    };
    expect_decisions(built_context().permissionAuthority, cases);
}

// What the page reads when a command is refused: the whole grant key in the text.
TEST(PermissionAuthority, RefusalTextsNameTheWholeKey) {
    const PermissionAuthority& authority = built_context().permissionAuthority;
    // The text is built from the key alone and does not depend on the authority.
    const std::pair<std::string_view, std::string_view> refused[] = {
        {"plugin:window|close", "Command plugin:window|close not allowed by ACL"},
        {"plugin:window|set_enabled", "Command plugin:window|set_enabled not allowed by ACL"},
        {"plugin:webview|set_webview_position", "Command plugin:webview|set_webview_position not allowed by ACL"},
        {"plugin:updater|check", "Command plugin:updater|check not allowed by ACL"},
    };
    for (const auto& [key, text] : refused) {
        SCOPED_TRACE(key);
        ASSERT_FALSE(authority.findGrants(key, "main", "main", own).has_value());
        EXPECT_EQ(acl_refusal_text(key), text);
    }
}

TEST(PermissionAuthority, TheApplicationsOwnCommandsNeedNoGrantOnItsOwnOrigin) {
    const PermissionAuthority& authority = built_context().permissionAuthority;
    // With no application manifest, a command name without the plugin: prefix needs no grant on
    // the local origin but does need one from a remote page, while the plugin command tried here
    // needs one even locally.
    EXPECT_FALSE(authority.hasApplicationManifest());
    EXPECT_FALSE(authority.needsGrant("connect_cockatrice", own));
    EXPECT_TRUE(authority.needsGrant("connect_cockatrice", remote));
    EXPECT_TRUE(authority.needsGrant("plugin:window|is_fullscreen", own));
    // From another origin an application command needs a grant, and none exists for such names.
    EXPECT_FALSE(authority.findGrants("connect_cockatrice", "main", "main", remote).has_value());
}

// This shape explains the decisions above: only local pages on window main get a grant.
TEST(PermissionAuthority, TablesHoldOneLocalMainGrantPerKeyAndNothingElse) {
    const PermissionAuthority& authority = built_context().permissionAuthority;
    EXPECT_TRUE(authority.deniedGrants().empty());
    EXPECT_TRUE(authority.commandScopes().empty());
    EXPECT_TRUE(authority.globalScopes().empty());
    // Each of the 93 keys holds one grant with a local context, the window pattern main, no
    // webview pattern and no scope id.
    for (const auto& [key, grants] : authority.allowedGrants()) {
        SCOPED_TRACE(key);
        ASSERT_EQ(grants.size(), 1u);
        EXPECT_TRUE(grants[0].context.is_local());
        ASSERT_EQ(grants[0].windowPatterns.size(), 1u);
        EXPECT_EQ(grants[0].windowPatterns[0].text(), "main");
        EXPECT_TRUE(grants[0].webviewPatterns.empty());
        EXPECT_FALSE(grants[0].scopeId.has_value());
    }
}

TEST(PermissionAuthority, PageTexts) {
    EXPECT_EQ(acl_refusal_text("plugin:window|close"), "Command plugin:window|close not allowed by ACL");
    // The not-found text keeps only the part after '|', so plugin:window|center becomes "Command
    // center not found", while a name with no '|' is kept whole.
    EXPECT_EQ(command_not_found_text("plugin:window|center"), "Command center not found");
    EXPECT_EQ(command_not_found_text("no_such_command"), "Command no_such_command not found");
    EXPECT_EQ(plugin_command_part("plugin:menu|set_enabled"), "set_enabled");
}

// The rules of the check beyond what this program's tables use: denials first, remote contexts,
// webview patterns, and several grants under one key.
CommandGrant grant(GrantContext context, std::vector<std::string_view> windows, std::vector<std::string_view> webviews = {}) {
    // Builds one grant from a context and from window and webview pattern texts, each compiled
    // with GlobPattern::compile.
    CommandGrant g;
    g.context = std::move(context);
    for (auto w : windows) g.windowPatterns.push_back(GlobPattern::compile(w).value());
    for (auto w : webviews) g.webviewPatterns.push_back(GlobPattern::compile(w).value());
    return g;
}

PermissionAuthority synthetic_authority() {
    // One compiled origin pattern is shared by every remote context below through a shared
    // pointer.
    auto docs = std::make_shared<const GlobPattern>(GlobPattern::compile("https://docs.example.org/*").value());
    ResolvedGrants resolved;
    std::vector<CommandGrant> several;
    // Under several go three grants: a local grant for main, a remote grant for main on pages
    // matching docs, and a local grant for windows matching tool-* or webview panel.
    several.push_back(grant(GrantContext::local(), {"main"}));
    several.push_back(grant(GrantContext::remote(docs), {"main"}));
    several.push_back(grant(GrantContext::local(), {"tool-*"}, {"panel"}));
    resolved.allowed.insert("plugin:demo|several", std::move(several));
    std::vector<CommandGrant> open;
    open.push_back(grant(GrantContext::local(), {"*"}));
    resolved.allowed.insert("plugin:demo|denied_locally", std::move(open));
    std::vector<CommandGrant> open_remote;
    open_remote.push_back(grant(GrantContext::remote(docs), {"*"}));
    open_remote.push_back(grant(GrantContext::local(), {"*"}));
    resolved.allowed.insert("plugin:demo|denied_remotely", std::move(open_remote));
    // denied_locally is open to every local window, yet a local denial whose window pattern
    // nothing matches still refuses it.
    std::vector<CommandGrant> deny_local;
    deny_local.push_back(grant(GrantContext::local(), {"nothing-matches-this"}));
    resolved.denied.insert("plugin:demo|denied_locally", std::move(deny_local));
    std::vector<CommandGrant> deny_remote;
    // denied_remotely is open to docs pages and local ones but denied for docs pages only, so
    // local calls still pass.
    deny_remote.push_back(grant(GrantContext::remote(docs), {"main"}));
    resolved.denied.insert("plugin:demo|denied_remotely", std::move(deny_remote));
    return PermissionAuthority::make({}, std::move(resolved)).value();
}

TEST(PermissionAuthority, CheckRulesOnSyntheticTables) {
    const PermissionAuthority authority = synthetic_authority();
    const PageOrigin docs = PageOrigin::remote("https://docs.example.org/guide");
    const PageOrigin elsewhere = PageOrigin::remote("https://evil.example.org/guide");
    struct Case {
        std::string_view key, window, webview;
        PageOrigin origin;
        std::size_t applying;  // 0: refused
    };
    const Case cases[] = {
        {"plugin:demo|several", "main", "main", own, 1},
        {"plugin:demo|several", "main", "main", docs, 1},
        {"plugin:demo|several", "main", "main", elsewhere, 0},
        {"plugin:demo|several", "tool-1", "x", own, 1},  // window pattern of the third grant
        {"plugin:demo|several", "other", "panel", own, 1},  // webview pattern of the third grant
        {"plugin:demo|several", "other", "other", own, 0},
        // A denial refuses whatever its window patterns say, when its context matches the page.
        {"plugin:demo|denied_locally", "main", "main", own, 0},
        {"plugin:demo|denied_remotely", "main", "main", own, 1},
        {"plugin:demo|denied_remotely", "any", "any", docs, 0},
    };
    // Tracing several for window main under own: the first grant matches, the second has a remote
    // context, and the third needs window tool-* or webview panel, so one grant applies. Under the
    // docs origin only the second applies, and elsewhere matches no context.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::string(c.window) + "/" + std::string(c.webview));
        const auto grants = authority.findGrants(c.key, c.window, c.webview, c.origin);
        EXPECT_EQ(grants.has_value() ? grants->size() : 0u, c.applying);
    }

    // The applying grants are handed over in list order.
    const auto both = authority.findGrants("plugin:demo|several", "main", "panel", own);
    ASSERT_TRUE(both.has_value());
    std::vector<bool> remote_flags;
    // for_each visits the applying grants in list order, so the flags come from the first grant
    // and then the third.
    both->for_each([&](const CommandGrant& g) { remote_flags.push_back(!g.context.is_local()); });
    EXPECT_EQ(remote_flags, (std::vector<bool>{false, false}));
    EXPECT_EQ(both->size(), 2u);
}

TEST(PermissionAuthority, RefusesListsLongerThanTheDecisionCanDescribe) {
    ResolvedGrants resolved;
    std::vector<CommandGrant> many;
    // The loop runs from 0 to max_grants_per_key inclusive, which is one grant more than the
    // limit, so make must refuse the table and name the key.
    for (std::size_t i = 0; i <= ApplyingGrants::max_grants_per_key; ++i) many.push_back(grant(GrantContext::local(), {"main"}));
    resolved.allowed.insert("plugin:demo|many", std::move(many));
    const auto authority = PermissionAuthority::make({}, std::move(resolved));
    ASSERT_FALSE(authority.has_value());
    EXPECT_EQ(authority.error(), "too many grants under plugin:demo|many");
}

TEST(GrantTable, KeepsKeysInByteOrderAndReplacesOnInsert) {
    GrantTable table;
    // The four inserts use three keys; plugin:app|name comes twice and still leaves one row.
    for (std::string_view key : {"plugin:window|title", "plugin:app|name", "plugin:menu|new", "plugin:app|name"}) {
        std::vector<CommandGrant> grants(1);
        table.insert(key, std::move(grants));
    }
    std::vector<std::string_view> keys;
    for (const auto& row : table) keys.push_back(row.first);
    // Rows come back in byte order, whatever the insertion order.
    EXPECT_EQ(keys, (std::vector<std::string_view>{"plugin:app|name", "plugin:menu|new", "plugin:window|title"}));
    EXPECT_EQ(table.find("plugin:app|name")->size(), 1u);
    // find takes the whole key, so a prefix of a stored key finds nothing and gives a null
    // pointer.
    EXPECT_EQ(table.find("plugin:app|nam"), nullptr);
}

}  // namespace
}  // namespace quillmere
