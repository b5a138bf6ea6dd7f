// The real executable in a real window: run under Xvfb (see CMakeLists.txt), with openbox as the
// window manager, which fullscreen needs. The page probe (a test-build switch) lets the test drive
// the page and read the bridge's answers.

#include "app_process.hpp"
#include "frame_kind.hpp"
#include "x11_display.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace quillmere::window_test {
namespace {

const std::string executable = QM_EXECUTABLE;
const std::string probe = QM_PAGE_PROBE;

class WindowManager : public testing::Environment {
public:
    void SetUp() override {
        char name[] = "openbox";
        char* argv[] = {name, nullptr};
        ASSERT_EQ(posix_spawnp(&pid_, "openbox", nullptr, nullptr, argv, environ), 0) << "openbox is needed";
        X11Display display;
        ASSERT_TRUE(display.connected()) << "no X server: run this test under xvfb-run";
        ASSERT_TRUE(display.wait_for_window_manager());
    }
    void TearDown() override {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }

private:
    pid_t pid_ = -1;
};

class Window : public testing::Test {
protected:
    /// Starts the program with the page probe and waits until its page has painted.
    void start(std::string home = {}) {
        app_ = std::make_unique<AppProcess>(executable, std::map<std::string, std::string>{{"QM_TEST_PAGE_SCRIPT", probe}},
                                            std::move(home));
        loaded_ = app_->wait_event("loaded").value_or(nullptr);
        ASSERT_TRUE(loaded_.is_object()) << app_->standard_error();
        painted_ = app_->wait_event("painted").value_or(nullptr);
        ASSERT_TRUE(painted_.is_object()) << app_->standard_error();
        ASSERT_TRUE(x_.connected());
        auto found = x_.find_window("Quillmere");
        ASSERT_TRUE(found) << "no window titled Quillmere";
        window_ = *found;
    }

    nlohmann::json invoke(const std::string& cmd, nlohmann::json args) {
        return app_->step({{"step", "invoke"}, {"cmd", cmd}, {"args", std::move(args)}}).value_or(nullptr);
    }

    void close_and_expect_exit_zero() {
        x_.request_close(window_);
        EXPECT_EQ(app_->wait_exit(), 0) << app_->standard_error();
    }

    X11Display x_;
    std::unique_ptr<AppProcess> app_;
    nlohmann::json loaded_, painted_;
    XWindow window_ = 0;
};

TEST_F(Window, OpensAsConfiguredShowsTheEmbeddedPageAndExitsWithZeroWhenClosed) {
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(x_.title(window_), "Quillmere");
    const Geometry size = x_.size(window_);
    EXPECT_EQ(size.width, 1600);
    EXPECT_EQ(size.height, 1000);
    const auto minimum = x_.minimum_size(window_);
    ASSERT_TRUE(minimum);
    EXPECT_EQ(minimum->width, 1280);
    EXPECT_EQ(minimum->height, 800);

    // The page came from the app's scheme and its script module ran (React rendered the root).
    EXPECT_EQ(loaded_["url"], "quillmere://localhost/index.html");
    EXPECT_EQ(loaded_["bridge"], true);
    EXPECT_EQ(loaded_["secure"], true);  // the app's storage, crypto and UUIDs need a secure context
    EXPECT_EQ(painted_["appRoot"], true);
    EXPECT_GT(x_.wait_for_colours(window_, 16), 16) << "the window looks blank";

    // Answers of the scheme: the entry page for "/", with the origin header and no policy header.
    const auto entry = app_->step({{"step", "fetch"}, {"path", "/"}});
    ASSERT_TRUE(entry);
    EXPECT_EQ((*entry)["status"], 200);
    EXPECT_EQ((*entry)["contentType"], "text/html");
    EXPECT_EQ((*entry)["allowOrigin"], "quillmere://localhost");
    EXPECT_TRUE((*entry)["csp"].is_null());
    struct Case {
        const char* path;
        const char* content_type;
    };
    const Case answers[] = {
        {"/quillmere%2Dlogo.svg", "image/svg+xml"},
        // Paths that name no file get the entry page, even with a "%" that is no escape or an escape
        // that is not UTF-8, in the path or the query.
        {"/100%", "text/html"},
        {"/index.html?q=%ZZ", "text/html"},
        {"/%E2%82", "text/html"},
    };
    for (const Case& c : answers) {
        SCOPED_TRACE(c.path);
        const auto answer = app_->step({{"step", "fetch"}, {"path", c.path}});
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->value("status", 0), 200) << answer->dump();
        EXPECT_EQ(answer->value("contentType", ""), c.content_type);
    }

    close_and_expect_exit_zero();
}

// The window with its frame on a screen of any size. ctest runs this on the screens of small laptops
// too (see CMakeLists.txt), where the configured minimum of 1280 x 800 with a title bar is larger
// than the screen.
class ScreenFit : public Window {
protected:
    void expect_inside_work_area();
};

TEST_F(ScreenFit, TheWindowAndItsFrameLieInsideTheWorkArea) {
    ASSERT_NO_FATAL_FAILURE(start());
    expect_inside_work_area();
    close_and_expect_exit_zero();
}

TEST_F(ScreenFit, APanelAlongTheTopLeavesTheWindowLessRoom) {
    // A desktop panel 30 px high that reserves its strip of the screen, as taskbars do.
    X11Display panel_owner;
    ASSERT_TRUE(panel_owner.connected());
    ASSERT_TRUE(panel_owner.add_top_panel(30));
    ASSERT_NO_FATAL_FAILURE(start());
    const auto work = x_.work_area();
    ASSERT_TRUE(work);
    EXPECT_EQ(work->y, 30);
    expect_inside_work_area();
    close_and_expect_exit_zero();
}

void ScreenFit::expect_inside_work_area() {
    const auto work = x_.work_area();
    ASSERT_TRUE(work);
    const auto describe = [](const Area& a) {
        return std::to_string(a.width) + "x" + std::to_string(a.height) + "+" + std::to_string(a.x) + "+" + std::to_string(a.y);
    };
    Extents frame{};
    Area outer{};
    Geometry expected_size{}, expected_minimum{};
    const auto settled = [&] {
        const auto extents = x_.frame_extents(window_);
        if (!extents) return false;
        frame = *extents;
        const Area content = x_.area(window_);
        outer = {static_cast<int>(content.x - frame.left), static_cast<int>(content.y - frame.top),
                 static_cast<int>(content.width + frame.left + frame.right),
                 static_cast<int>(content.height + frame.top + frame.bottom)};
        const int room_width = static_cast<int>(work->width - frame.left - frame.right);
        const int room_height = static_cast<int>(work->height - frame.top - frame.bottom);
        expected_size = {std::min(1600, room_width), std::min(1000, room_height)};
        expected_minimum = {std::min(1280, room_width), std::min(800, room_height)};
        const auto minimum = x_.minimum_size(window_);
        return outer.x >= work->x && outer.y >= work->y && outer.x + outer.width <= work->x + work->width &&
               outer.y + outer.height <= work->y + work->height && content.width == expected_size.width &&
               content.height == expected_size.height && minimum && minimum->width == expected_minimum.width &&
               minimum->height == expected_minimum.height;
    };
    // The window manager may announce the frame after the window has shown, and the window then
    // fits itself again: looked at on every round trip to the server until it has.
    bool fits = false;
    for (const auto deadline = Clock::now() + step_limit; !fits && Clock::now() < deadline;) fits = settled();
    const std::string seen = "work area " + describe(*work) + ", frame " + describe(outer) + " (extents " +
                             std::to_string(frame.left) + " " + std::to_string(frame.right) + " " + std::to_string(frame.top) +
                             " " + std::to_string(frame.bottom) + ")";
    EXPECT_GT(frame.top, 0) << "no title bar: " << seen;
    EXPECT_GE(outer.x, work->x) << seen;
    EXPECT_GE(outer.y, work->y) << seen;
    EXPECT_LE(outer.x + outer.width, work->x + work->width) << seen;
    EXPECT_LE(outer.y + outer.height, work->y + work->height) << seen;
    const Geometry size = x_.size(window_);
    EXPECT_EQ(size.width, expected_size.width) << seen;
    EXPECT_EQ(size.height, expected_size.height) << seen;
    const auto minimum = x_.minimum_size(window_);
    ASSERT_TRUE(minimum);
    EXPECT_EQ(minimum->width, expected_minimum.width) << seen;
    EXPECT_EQ(minimum->height, expected_minimum.height) << seen;
    std::printf("screen %dx%d: %s\n", x_.screen_size().width, x_.screen_size().height, seen.c_str());
}

TEST_F(Window, AColdStartShowsThePagesColourThenTheSplashBeforeTheFirstScreen) {
    // Whether the splash's frame reaches the X server before the first screen replaces it depends on
    // when the web process presents its frames, which a capture loop cannot hold still: here it did in
    // about half the cold starts of a quiet machine, and in none of four starts of a test run beside
    // other suites. Its picture comes later still: the page paints a background picture once the
    // engine has decoded it for painting, and under load the first screen can come first. So every
    // start is held to the window's colours, and the splash, with its picture or still without it,
    // must show in one of a few starts.
    constexpr int starts = 6;
    bool splash = false;
    std::string seen;
    for (int start = 1; start <= starts && !splash; ++start) {
        SCOPED_TRACE("cold start " + std::to_string(start));
        // No page probe: the page starts as users get it, with a fresh profile, and only the screen is read.
        app_ = std::make_unique<AppProcess>(executable, std::map<std::string, std::string>{});
        window_ = 0;
        ASSERT_TRUE(x_.connected());
        std::vector<FrameReport> frames;
        seen += "start " + std::to_string(start) + ":\n";
        // Every frame the X server gives, as fast as it gives them, until the first screen shows.
        for (const auto deadline = Clock::now() + step_limit;
             Clock::now() < deadline && (frames.empty() || frames.back().kind != FrameKind::screen);) {
            if (!window_) window_ = x_.find_window("Quillmere").value_or(0);
            auto picture = window_ ? x_.capture(window_) : std::nullopt;
            if (!picture) continue;
            frames.push_back(classify(*picture));
            const FrameReport& frame = frames.back();
            seen += std::string(kind_name(frame.kind)) + " " + hex(frame.colour) + "\n";
        }
        ASSERT_FALSE(frames.empty()) << "the window never showed: " << app_->standard_error();
        ASSERT_EQ(frames.back().kind, FrameKind::screen) << "no first screen within the limit; frames:\n" << seen;

        // From the first frame on, the window is its own dark background, the page's colour or the
        // splash on it: never the toolkit's light grey, nor black, nor the dark of a page drawn without
        // its splash.
        EXPECT_TRUE(frames.front().kind == FrameKind::splash || frames.front().kind == FrameKind::bare ||
                    (frames.front().kind == FrameKind::blank && start_colour(frames.front().colour)))
            << seen;
        for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i));
            EXPECT_NE(frames[i].kind, FrameKind::light) << seen;
            if (frames[i].kind == FrameKind::blank) {
                EXPECT_TRUE(start_colour(frames[i].colour)) << seen;
            }
            splash = splash || frames[i].kind == FrameKind::splash || frames[i].kind == FrameKind::bare;
        }
        close_and_expect_exit_zero();
    }
    EXPECT_TRUE(splash) << "the splash never showed before the first screen in " << starts << " cold starts; frames:\n" << seen;
}

TEST_F(Window, TheBridgeAnswersGrantedCommandsAndRefusesTheRest) {
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(invoke("plugin:window|is_fullscreen", {{"label", "main"}})["ok"], false);

    struct Case {
        const char* name;
        const char* error;
    };
    const Case refusals[] = {
        {"plugin:window|close", "Command plugin:window|close not allowed by ACL"},
        {"plugin:window|set_size", "Command plugin:window|set_size not allowed by ACL"},
        {"plugin:updater|check", "Command plugin:updater|check not allowed by ACL"},
        {"plugin:window|title", "Command title not found"},  // granted, not offered here
        {"no_such_command", "Command no_such_command not found"},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(invoke(c.name, {{"label", "main"}})["error"], c.error);
    }
    EXPECT_EQ(invoke("plugin:window|set_fullscreen", {{"label", "main"}, {"value", "yes"}})["error"],
              "set_fullscreen needs a boolean value");
    close_and_expect_exit_zero();
}

TEST_F(Window, ThePageReachesTheNativeClientCommands) {
    ASSERT_NO_FATAL_FAILURE(start());
    const auto text = [&](const char* cmd) {
        const auto answer = app_->step({{"step", "invokeText"}, {"cmd", cmd}, {"args", nlohmann::json::object()}});
        return answer ? answer->value("text", answer->dump()) : std::string("<no answer>");
    };
    const std::string offline = R"({"phase":"offline","lastError":null,"lastServer":null,"authenticatedUser":null})";
    EXPECT_EQ(text("cockatrice_connection_status"), offline);
    EXPECT_EQ(text("cockatrice_live_room"), R"({"session":null,"messages":[]})");

    const auto summary = nlohmann::ordered_json::parse(text("cockatrice_protocol_self_test"), nullptr, false);
    ASSERT_TRUE(summary.is_object()) << summary;
    std::vector<std::string> keys;
    for (const auto& [key, value] : summary.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"host", "port", "transport", "serverName", "serverVersion", "protocolVersion",
                                              "supportedProtocolVersion", "supportsPasswordHash", "compatible", "latencyMs"}));
    EXPECT_EQ(summary["host"], "127.0.0.1");
    EXPECT_EQ(summary["transport"], "tcp");
    EXPECT_EQ(summary["protocolVersion"], 14);
    EXPECT_EQ(summary["compatible"], true);
    EXPECT_EQ(summary["supportsPasswordHash"], true);
    EXPECT_EQ(text("cockatrice_connection_status"), offline);  // the self-test used a state of its own

    EXPECT_EQ(invoke("join_cockatrice_room", nlohmann::json::object())["error"],
              "command join_cockatrice_room missing required key roomId");
    EXPECT_EQ(invoke("login_cockatrice", {{"credentials", {{"userName", "alice"}}}})["error"],
              "no active server session; connect before logging in");
    EXPECT_EQ(invoke("Cockatrice_connection_status", nlohmann::json::object())["error"],
              "Command Cockatrice_connection_status not found");
    close_and_expect_exit_zero();
}

TEST_F(Window, ARequestWithAWrongKeyRunsNothing) {
    ASSERT_NO_FATAL_FAILURE(start());
    // Each of these would be answered if it ran: with a flag, with null once fullscreen, or with an
    // error text. Dropped, they are settled empty and the window stays as it is.
    for (const char* cmd : {"plugin:window|is_fullscreen", "plugin:window|set_fullscreen", "no_such_command"}) {
        SCOPED_TRACE(cmd);
        const auto reply = app_->step({{"step", "wrongKey"}, {"cmd", cmd}, {"args", {{"label", "main"}, {"value", true}}}});
        ASSERT_TRUE(reply);
        EXPECT_EQ((*reply)["answered"], false);
    }
    EXPECT_EQ(invoke("plugin:window|is_fullscreen", {{"label", "main"}})["ok"], false);
    const Geometry size = x_.size(window_);
    EXPECT_EQ(size.width, 1600);
    EXPECT_EQ(size.height, 1000);
    close_and_expect_exit_zero();
}

TEST_F(Window, APageScriptThatReplacesWhatInvokeCouldUseNeverSeesTheKey) {
    ASSERT_NO_FATAL_FAILURE(start());
    // The hooks are in place and called (the arguments' toJSON at least), yet none of them meets the
    // key, and the call still works.
    const auto hooked =
        app_->step({{"step", "hookedInvoke"}, {"cmd", "plugin:window|is_fullscreen"}, {"args", {{"label", "main"}}}});
    ASSERT_TRUE(hooked);
    EXPECT_EQ((*hooked)["answer"]["ok"], false) << hooked->dump();
    EXPECT_EQ((*hooked)["postReplaced"], true);
    EXPECT_GT((*hooked)["hooksCalled"].get<int>(), 0);
    EXPECT_EQ((*hooked)["sawKey"], false) << hooked->dump();
    close_and_expect_exit_zero();
}

TEST_F(Window, FullscreenGoesOnAndOffThroughTheWindowCommands) {
    ASSERT_NO_FATAL_FAILURE(start());
    const Geometry screen = x_.screen_size();

    const auto on = app_->step({{"step", "fullscreen"}, {"value", true}, {"width", screen.width}, {"height", screen.height}});
    ASSERT_TRUE(on);
    EXPECT_TRUE((*on)["set"].contains("ok")) << on->dump();
    EXPECT_EQ((*on)["query"]["ok"], true);
    Geometry size = x_.size(window_);
    EXPECT_EQ(size.width, screen.width);
    EXPECT_EQ(size.height, screen.height);

    const auto off = app_->step({{"step", "fullscreen"}, {"value", false}, {"width", 1600}, {"height", 1000}});
    ASSERT_TRUE(off);
    EXPECT_EQ((*off)["query"]["ok"], false);
    size = x_.size(window_);
    EXPECT_EQ(size.width, 1600);
    EXPECT_EQ(size.height, 1000);
    close_and_expect_exit_zero();
}

TEST_F(Window, NavigationStaysOnTheAppsOrigin) {
    ASSERT_NO_FATAL_FAILURE(start());
    for (const char* url : {"http://127.0.0.1:1420/", "https://example.com/", "about:blank"}) {
        SCOPED_TRACE(url);
        ASSERT_TRUE(app_->step({{"step", "navigate"}, {"url", url}}));
        const auto refused = app_->wait_event("navigation-refused");
        ASSERT_TRUE(refused);
        EXPECT_EQ((*refused)["url"], url);
        const auto where = app_->step({{"step", "where"}});
        ASSERT_TRUE(where);
        EXPECT_EQ((*where)["href"], "quillmere://localhost/index.html");
    }
    // Within the app's origin the page may move, and the new document gets the interface again.
    ASSERT_TRUE(app_->step({{"step", "navigate"}, {"url", "quillmere://localhost/index.html?again"}}));
    const auto again = app_->wait_event("loaded");
    ASSERT_TRUE(again);
    EXPECT_EQ((*again)["url"], "quillmere://localhost/index.html?again");
    EXPECT_EQ((*again)["bridge"], true);
    close_and_expect_exit_zero();
}

TEST_F(Window, AClickedHttpsLinkGoesToTheDesktopAndEveryOtherNewWindowIsRefused) {
    ASSERT_NO_FATAL_FAILURE(start());
    struct Case {
        const char* how;
        const char* url;
        bool reaches_shell;
    };
    // The engine itself stops some requests before the shell is asked (a script's window.open by
    // its pop-up blocking, local files and script addresses by its own rules); the shell reports
    // each request that reaches it. The last case, a clicked https link,
    // marks the end: every record before it must be a refusal.
    const Case refused[] = {
        {"open", "https://example.com/opened-by-script", false},
        {"click", "http://example.com/plain-http", true},
        {"click", "file:///etc/passwd", false},
        {"click", "quillmere://localhost/index.html", true},
        {"click", "javascript:alert(1)", false},
        {"click", "https://user:secret@example.com/cube-list", true},
        {"click", "https://example.com@other.example/cube-list", true},
        {"click", "https://user@example.com/cube-list", true},
    };
    for (const Case& c : refused) ASSERT_TRUE(app_->post({{"step", "newWindow"}, {"url", c.url}, {"how", c.how}}));
    const std::string handed_url = "https://example.com/cube-list";
    ASSERT_TRUE(app_->post({{"step", "newWindow"}, {"url", handed_url}, {"how", "click"}}));

    std::vector<std::string> refusals;
    for (;;) {
        const auto decided = app_->wait_any_event({"handed-to-desktop", "new-window-refused"});
        ASSERT_TRUE(decided) << "the clicked https link was never handed over";
        const std::string url = (*decided)["url"];
        if ((*decided)["event"] == "handed-to-desktop") {
            EXPECT_EQ(url, handed_url);
            break;
        }
        refusals.push_back(url);
    }
    for (const Case& c : refused) {
        if (c.reaches_shell) {
            EXPECT_NE(std::find(refusals.begin(), refusals.end(), c.url), refusals.end()) << c.url << " was not refused";
        }
    }
    // The app's own window stayed where it was.
    const auto where = app_->step({{"step", "where"}});
    ASSERT_TRUE(where);
    EXPECT_EQ((*where)["href"], "quillmere://localhost/index.html");
    close_and_expect_exit_zero();
}

TEST_F(Window, OnlyTheTopLevelDocumentGetsTheInterface) {
    ASSERT_NO_FATAL_FAILURE(start());
    // Even a frame of the app's own origin, the entry page itself, is given no key.
    for (const char* src : {"/index.html", "/quillmere-logo.svg"}) {
        SCOPED_TRACE(src);
        const auto frame = app_->step({{"step", "frame"}, {"src", src}});
        ASSERT_TRUE(frame);
        EXPECT_EQ((*frame)["loaded"], true);
        EXPECT_EQ((*frame)["hasInterface"], false);
    }
    close_and_expect_exit_zero();
}

TEST_F(Window, StoredDataSurvivesARestartInTheProfileFolder) {
    std::string home = (std::filesystem::temp_directory_path() / "qm-window-profile-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(home.data()));
    ASSERT_NO_FATAL_FAILURE(start(home));
    auto stored = app_->step({{"step", "storage"}, {"key", "qm-window-test"}, {"value", "kept"}});
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["value"], "kept");
    close_and_expect_exit_zero();
    EXPECT_TRUE(std::filesystem::is_directory(home + "/data/app.quillmere.client"));

    ASSERT_NO_FATAL_FAILURE(start(home));
    stored = app_->step({{"step", "storage"}, {"key", "qm-window-test"}});
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["value"], "kept");
    close_and_expect_exit_zero();
    std::filesystem::remove_all(home);
}

TEST(FatalPaths, AFaultInARuntimeTaskEndsWith101InsteadOfAnAbort) {
    struct Case {
        const char* fault;
        const char* line;
    };
    const Case cases[] = {
        {"unguarded-task", "fatal error: uncaught exception: test fault in an unguarded task"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        AppProcess app(executable, {{"QM_TEST_FAULT", c.fault}});
        EXPECT_EQ(app.wait_exit(), 101);
        // The web engine's helper processes share standard error and may add warnings of their own;
        // the program itself writes exactly one line.
        const std::string& text = app.standard_error();
        EXPECT_NE(text.find(std::string(c.line) + "\n"), std::string::npos) << text;
        EXPECT_EQ(text.find("fatal error"), text.rfind("fatal error")) << text;
    }
}

TEST(FatalPaths, AFailingContextEndsWith101AndOneLineWithoutAWindow) {
    for (const char* fault : {"context", "context-exception"}) {
        SCOPED_TRACE(fault);
        AppProcess app(executable, {{"QM_TEST_FAULT", fault}});
        EXPECT_EQ(app.wait_exit(), 101);
        EXPECT_EQ(app.standard_error(), "the application context failed while it was being created\n");
        X11Display x;
        EXPECT_FALSE(x.find_window("Quillmere"));
    }
}

TEST(FatalPaths, AShellThatCannotBeBuiltEndsWith101) {
    AppProcess app(executable, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    EXPECT_EQ(app.wait_exit(), 101);
    const std::string& text = app.standard_error();
    ASSERT_FALSE(text.empty());
    const auto last = text.substr(text.rfind('\n', text.size() - 2) + 1);
    EXPECT_EQ(last, "error while running Quillmere: cannot open the display\n");
}

}  // namespace
}  // namespace quillmere::window_test

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new quillmere::window_test::WindowManager);
    return RUN_ALL_TESTS();
}
