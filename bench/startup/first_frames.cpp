// The window's first frames on a cold start: starts the program with a fresh profile, reads the
// window's content from the X server every 100 ms and prints one line per frame with what it shows
// (light, blank, bare splash, splash or screen: see tests/window/frame_kind.hpp), its most frequent colour and the
// shares the sorting went by; at the end the first frame, how many frames were light, when the splash
// first showed and when the first screen came. With a folder argument each frame is also written
// there as a PPM picture, to look at.
//
//   xvfb-run -a -s "-screen 0 1920x1200x24" bench/startup/startup_frames [frames-folder]
//
// A window manager is optional; without one the window has no frame, which changes nothing here
// (only the window's own content is read).

#include "frame_kind.hpp"
#include "x11_display.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using quillmere::window_test::classify;
using quillmere::window_test::FrameKind;
using quillmere::window_test::FrameReport;
using quillmere::window_test::hex;
using quillmere::window_test::kind_name;
using quillmere::window_test::Picture;
using quillmere::window_test::X11Display;
using quillmere::window_test::XWindow;

constexpr auto frame_interval = std::chrono::milliseconds(100);
constexpr auto capture_length = std::chrono::seconds(10);

void write_ppm(const std::filesystem::path& path, const Picture& picture) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << picture.width << ' ' << picture.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(picture.rgb.data()), static_cast<std::streamsize>(picture.rgb.size()));
}

pid_t start_program(const std::string& home) {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) variables.emplace_back(*entry);
    variables.push_back("XDG_DATA_HOME=" + home + "/data");
    variables.push_back("XDG_CACHE_HOME=" + home + "/cache");
    std::vector<char*> envp;
    for (auto& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string executable = QM_EXECUTABLE;
    char* argv[] = {executable.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, executable.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
    return pid;
}

}  // namespace

int main(int argc, char** argv) {
    X11Display display;
    if (!display.connected()) {
        std::fprintf(stderr, "no X server: run under xvfb-run\n");
        return 2;
    }
    std::optional<std::filesystem::path> folder;
    if (argc > 1) {
        folder = argv[1];
        std::filesystem::create_directories(*folder);
    }
    std::string home = (std::filesystem::temp_directory_path() / "qm-first-frames-XXXXXX").string();
    if (!mkdtemp(home.data())) return 2;

    const auto started = Clock::now();
    const pid_t pid = start_program(home);
    if (pid <= 0) {
        std::fprintf(stderr, "cannot start %s\n", QM_EXECUTABLE);
        return 2;
    }

    std::optional<XWindow> window;
    std::optional<FrameReport> first;
    int light = 0, frames = 0;
    std::optional<double> splash_at, screen_at;
    for (auto next = Clock::now(); Clock::now() - started < capture_length; next += frame_interval) {
        std::this_thread::sleep_until(next);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        if (!window) window = display.find_window("Quillmere");
        std::optional<Picture> picture = window ? display.capture(*window) : std::nullopt;
        if (!picture) {
            std::printf("%7.0f ms  no window yet\n", ms);
            continue;
        }
        const FrameReport seen = classify(*picture);
        if (!first) first = seen;
        ++frames;
        if (seen.kind == FrameKind::light) ++light;
        if (seen.kind == FrameKind::splash && !splash_at && !screen_at) splash_at = ms;
        if (seen.kind == FrameKind::screen && !screen_at) screen_at = ms;
        std::printf("%7.0f ms  %-6s  most %s, light %4.1f %%, splash ink %4.1f %%, picture %4.1f %%\n", ms, kind_name(seen.kind),
                    hex(seen.colour).c_str(), seen.light_share * 100, seen.ink_share * 100, seen.picture_share * 100);
        if (folder) {
            char name[32];
            std::snprintf(name, sizeof name, "frame-%05.0f.ppm", ms);
            write_ppm(*folder / name, *picture);
        }
    }
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    std::filesystem::remove_all(home);

    const auto at = [](const std::optional<double>& ms) {
        return ms ? std::to_string(static_cast<int>(*ms)) + " ms" : std::string("never");
    };
    std::printf("frames %d, light %d; first frame %s %s; splash from %s; first screen at %s\n", frames, light,
                first ? kind_name(first->kind) : "-", first ? hex(first->colour).c_str() : "-", at(splash_at).c_str(),
                at(screen_at).c_str());
    return 0;
}
