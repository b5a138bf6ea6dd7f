// The real executable updating itself under Xvfb: a loopback HTTPS update server with a certificate
// authority, a key pair and a signed package all made when the test runs. The test build takes
// them through its test settings and records the installer start instead of running a Windows
// installer.

#include "app_process.hpp"
#include "https_server.hpp"
#include "test_support.hpp"
#include "x11_display.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>

extern char** environ;

namespace quillmere::update_test {
namespace {

using window_test::AppProcess;
using window_test::X11Display;

const std::string executable = QM_EXECUTABLE;

#if defined(__x86_64__)
constexpr const char* platform_key = "linux-x86_64";
#elif defined(__aarch64__)
constexpr const char* platform_key = "linux-aarch64";
#else
constexpr const char* platform_key = "linux-unknown";
#endif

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

// Watches a folder for an update folder being made in it and removed again.
class UpdateFolderWatch {
public:
    explicit UpdateFolderWatch(const std::filesystem::path& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_DELETE | IN_ONLYDIR);
    }
    ~UpdateFolderWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    UpdateFolderWatch(const UpdateFolderWatch&) = delete;
    UpdateFolderWatch& operator=(const UpdateFolderWatch&) = delete;

    /// True once a folder whose name starts with `prefix` has been made and removed; false when
    /// that does not happen within the time.
    bool made_and_removed(const std::string& prefix, std::chrono::seconds limit = std::chrono::seconds(60)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        std::string made;
        alignas(inotify_event) char buffer[4096];
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd ready{fd_, POLLIN, 0};
            if (::poll(&ready, 1, 200) <= 0) continue;
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                const std::string name = event->len ? event->name : "";
                if (!(event->mask & IN_ISDIR) || !name.starts_with(prefix)) continue;
                if (event->mask & IN_CREATE) made = name;
                if ((event->mask & IN_DELETE) && name == made) return true;
            }
        }
        return false;
    }

private:
    int fd_ = -1;
};

TEST(RealUpdate, ASignedPackageIsDownloadedVerifiedWrittenAndStartedThenTheProgramEndsWithZero) {
    TempDir root;
    const TestPki pki = make_test_pki(root / "pki");
    const MinisignKey key = make_minisign_key(root / "key");
    const std::string package = "MZ" + std::string(2 * 1024 * 1024, 'u') + "signed installer";
    write_file(root / "package.exe", package);
    const std::string signature = sign_file(key, root / "package.exe", false);
    std::filesystem::create_directories(root / "tmp");

    HttpsServer server(pki.server_cert, pki.server_key);
    const nlohmann::json release = {
        {"version", "v0.2.24"},
        {"notes", "test release"},
        {"pub_date", "2025-06-01T12:00:00Z"},
        {"platforms", {{platform_key, {{"url", server.url("/packages/quillmere.exe")}, {"signature", signature}}}}}};
    server.answer("/updates/latest.json", {200, release.dump()});
    server.answer("/packages/quillmere.exe", {200, "", root / "package.exe"});

    AppProcess app(executable, {{"QM_TEST_UPDATER_ENDPOINT", server.url("/updates/latest.json")},
                                {"QM_TEST_UPDATER_PUBKEY", key.pubkey_base64},
                                {"QM_TEST_UPDATER_CA_FILE", pki.ca_file.string()},
                                {"QM_TEST_UPDATE_LAUNCH_RECORD", (root / "launch.json").string()},
                                {"TMPDIR", (root / "tmp").string()}});
    EXPECT_EQ(app.wait_exit(), 0) << app.standard_error();

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/updates/latest.json");
    EXPECT_EQ(requests[0].headers.at("accept"), "application/json");
    EXPECT_EQ(requests[1].path, "/packages/quillmere.exe");
    EXPECT_EQ(requests[1].headers.at("accept"), "application/octet-stream");

    const auto record = nlohmann::json::parse(read_file(root / "launch.json"), nullptr, false);
    ASSERT_TRUE(record.is_object()) << "the launcher recorded nothing";
    const std::filesystem::path file = record.value("file", "");
    EXPECT_EQ(record.value("parameters", ""), "/P /R /UPDATE /ARGS");
    EXPECT_EQ(file.filename(), "Quillmere-0.2.24-installer.exe");
    EXPECT_EQ(file.parent_path().parent_path(), root / "tmp");
    EXPECT_TRUE(
        std::regex_match(file.parent_path().filename().string(), std::regex("Quillmere-0\\.2\\.24-updater-[A-Za-z0-9]{6}")));
    EXPECT_EQ(read_file(file), package);  // the started installer's folder is left to it
}

// An update server that offers 0.2.24 as a signed package of about 1 MiB, with the keys and folders a
// start needs to take it; the program's temporary folder is `root / "tmp"`.
struct OfferedUpdate {
    TempDir root;
    TestPki pki = make_test_pki(root / "pki");
    MinisignKey key = make_minisign_key(root / "key");
    HttpsServer server{pki.server_cert, pki.server_key};

    OfferedUpdate() {
        write_file(root / "package.exe", "MZ" + std::string(1024 * 1024, 'u') + "signed installer");
        const std::string signature = sign_file(key, root / "package.exe", false);
        std::filesystem::create_directories(root / "tmp");
        server.answer(
            "/updates/latest.json",
            {200, nlohmann::json{{"version", "0.2.24"},
                                 {"platforms",
                                  {{platform_key, {{"url", server.url("/packages/quillmere.exe")}, {"signature", signature}}}}}}
                      .dump()});
        server.answer("/packages/quillmere.exe", {200, "", root / "package.exe"});
    }

    /// A start that takes this update, with the page probe; an empty launch record starts no installer.
    std::map<std::string, std::string> environment(const std::string& launch_record) {
        return {{"QM_TEST_UPDATER_ENDPOINT", server.url("/updates/latest.json")},
                {"QM_TEST_UPDATER_PUBKEY", key.pubkey_base64},
                {"QM_TEST_UPDATER_CA_FILE", pki.ca_file.string()},
                {"QM_TEST_UPDATE_LAUNCH_RECORD", launch_record},
                {"QM_TEST_PAGE_SCRIPT", QM_PAGE_PROBE},
                {"TMPDIR", (root / "tmp").string()}};
    }
};

// Closes the window as its close button does; the program ends with 0.
void close_window(AppProcess& app) {
    X11Display x;
    const auto window = x.find_window("Quillmere");
    ASSERT_TRUE(window);
    x.request_close(*window);
    EXPECT_EQ(app.wait_exit(), 0) << app.standard_error();
}

TEST(RealUpdate, StartsThatStartNoInstallerLeaveNothingInTheTemporaryFolder) {
    // Without the test build's record the launcher starts nothing, as on any Linux desktop: every
    // start downloads, verifies and writes the offered installer, and then removes its folder.
    OfferedUpdate update;
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        UpdateFolderWatch watch(update.root / "tmp");
        AppProcess app(executable, update.environment(""));
        ASSERT_TRUE(app.wait_event("painted")) << app.standard_error();
        EXPECT_TRUE(watch.made_and_removed("Quillmere-0.2.24-updater-")) << "the update's folder was not removed";
        // The program runs on.
        ASSERT_TRUE(app.step({{"step", "invoke"}, {"cmd", "plugin:window|is_fullscreen"}, {"args", nlohmann::json::object()}}));
        ASSERT_NO_FATAL_FAILURE(close_window(app));
        EXPECT_TRUE(std::filesystem::is_empty(update.root / "tmp"));
    }
    EXPECT_EQ(update.server.requests().size(), 6u);  // each start checked and downloaded
}

TEST(RealUpdate, QuittingWhileAnInstallIsUnderWayRemovesItsFolder) {
    // The test build's launcher holds the install once the installer is written, its folder in
    // place and no installer started; the program is then ended: by the window's close button, or by
    // a signal as a session's end or Ctrl-C sends it.
    struct Case {
        const char* name;
        int signal;  // 0: the close button
        int exit_code;
    };
    const Case cases[] = {
        {"the close button", 0, 0},
        {"SIGTERM", SIGTERM, 128 + SIGTERM},
        {"SIGINT", SIGINT, 128 + SIGINT},
        {"SIGHUP", SIGHUP, 128 + SIGHUP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OfferedUpdate update;
        auto environment = update.environment((update.root / "launch.json").string());
        environment["QM_TEST_UPDATE_LAUNCH_HOLD"] = "1";
        AppProcess app(executable, environment);
        ASSERT_TRUE(app.wait_event("painted")) << app.standard_error();
        // The record is written when the install reaches the launcher; each bridge call is one turn
        // of the window's loop meanwhile.
        nlohmann::json record;
        for (int turn = 0; !record.is_object(); ++turn) {
            ASSERT_LT(turn, 100000) << "the install never reached its launcher";
            ASSERT_TRUE(
                app.step({{"step", "invoke"}, {"cmd", "plugin:window|is_fullscreen"}, {"args", nlohmann::json::object()}}));
            if (std::filesystem::exists(update.root / "launch.json"))
                record = nlohmann::json::parse(read_file(update.root / "launch.json"), nullptr, false);
        }
        const std::filesystem::path installer = record.value("file", "");
        EXPECT_TRUE(std::filesystem::exists(installer));  // written, its folder in place

        if (c.signal == 0) {
            ASSERT_NO_FATAL_FAILURE(close_window(app));
        } else {
            ASSERT_EQ(::kill(app.pid(), c.signal), 0);
            EXPECT_EQ(app.wait_exit(), c.exit_code) << app.standard_error();
        }
        EXPECT_FALSE(std::filesystem::exists(installer.parent_path()));
        EXPECT_TRUE(std::filesystem::is_empty(update.root / "tmp"));
    }
}

TEST(RealUpdate, AFailingUpdateLeavesTheProgramRunning) {
    TempDir root;
    const TestPki pki = make_test_pki(root / "pki");
    const MinisignKey key = make_minisign_key(root / "key");
    const MinisignKey other = make_minisign_key(root / "other");
    write_file(root / "package.exe", "MZ package");
    const std::string signature = sign_file(other, root / "package.exe", false);  // not the trusted key
    std::filesystem::create_directories(root / "tmp");
    HttpsServer server(pki.server_cert, pki.server_key);
    server.answer(
        "/updates/latest.json",
        {200,
         nlohmann::json{{"version", "0.2.24"}, {"url", server.url("/packages/quillmere.exe")}, {"signature", signature}}.dump()});
    server.answer("/packages/quillmere.exe", {200, "", root / "package.exe"});

    struct Case {
        const char* name;
        std::map<std::string, std::string> environment;
    };
    const Case cases[] = {
        {"signed with another key", {}},
        {"an exception inside the update task", {{"QM_TEST_FAULT", "update-task"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::string> environment = c.environment;
        environment.insert({{"QM_TEST_UPDATER_ENDPOINT", server.url("/updates/latest.json")},
                            {"QM_TEST_UPDATER_PUBKEY", key.pubkey_base64},
                            {"QM_TEST_UPDATER_CA_FILE", pki.ca_file.string()},
                            {"QM_TEST_UPDATE_LAUNCH_RECORD", (root / "launch.json").string()},
                            {"QM_TEST_PAGE_SCRIPT", QM_PAGE_PROBE},
                            {"TMPDIR", (root / "tmp").string()}});
        const std::size_t before = server.requests().size();
        AppProcess app(executable, environment);
        ASSERT_TRUE(app.wait_event("painted")) << app.standard_error();
        if (!c.environment.contains("QM_TEST_FAULT")) {
            // The package has been fetched and refused by the time the window still answers a
            // bridge call made after the download.
            while (server.requests().size() < before + 2) {
                ASSERT_TRUE(
                    app.step({{"step", "invoke"}, {"cmd", "plugin:window|is_fullscreen"}, {"args", nlohmann::json::object()}}));
            }
        }
        ASSERT_TRUE(app.step({{"step", "invoke"}, {"cmd", "plugin:window|is_fullscreen"}, {"args", nlohmann::json::object()}}));
        X11Display x;
        const auto window = x.find_window("Quillmere");
        ASSERT_TRUE(window);
        x.request_close(*window);
        EXPECT_EQ(app.wait_exit(), 0) << app.standard_error();
        EXPECT_EQ(app.standard_error().find("fatal"), std::string::npos) << app.standard_error();
        EXPECT_FALSE(std::filesystem::exists(root / "launch.json"));
        EXPECT_TRUE(std::filesystem::is_empty(root / "tmp"));  // nothing written
    }
}

}  // namespace
}  // namespace quillmere::update_test

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new quillmere::update_test::WindowManager);
    return RUN_ALL_TESTS();
}
