// Start-up figures:
//  - BM_GeneratedContext / BM_ContextOnItsThread: building the application context from constants,
//    alone and on its 8 MiB thread as the start-up does it.
//  - BM_StartupToFirstBridgeMessage (test builds, under an X server): from process start to the
//    page's first bridge call answered, for Quillmere and, in the same run and alternating with it,
//    for the bench's own minimal GTK + WebKitGTK program. Reported as medians and their ratio; the
//    target is a ratio within 1.3.
//
//   xvfb-run -a -s "-screen 0 1920x1200x24" bench/startup/startup_bench

#include "app/context_assembly.hpp"
#include "assets/embedded_asset_table.hpp"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Times only the construction from constants, on the calling thread. A failed build skips the
// benchmark with the error's detail text.
void BM_GeneratedContext(benchmark::State& state) {
    for (auto _ : state) {
        auto context = quillmere::generated_context(quillmere::embedded_web_assets());
        if (!context) state.SkipWithError(context.error().detail.c_str());
        benchmark::DoNotOptimize(context);
    }
}
BENCHMARK(BM_GeneratedContext)->Unit(benchmark::kMicrosecond);

// Same work as above, plus starting and joining the 8 MiB thread that start-up uses.
void BM_ContextOnItsThread(benchmark::State& state) {
    for (auto _ : state) {
        auto context = quillmere::create_application_context_on_thread(quillmere::embedded_web_assets());
        if (!context) state.SkipWithError(context.error().c_str());
        benchmark::DoNotOptimize(context);
    }
}
BENCHMARK(BM_ContextOnItsThread)->Unit(benchmark::kMicrosecond);

#if defined(QM_EXECUTABLE) && defined(QM_MINIMAL_EXECUTABLE)

/// A program started with its own profile folder; how long it takes to print the marker line.
struct Contender {
    std::string executable;
    // Added after the inherited environment, so on a duplicate name getenv in the child may still
    // return the inherited value.
    std::map<std::string, std::string> environment;
    // Temporary folder under which XDG_DATA_HOME and XDG_CACHE_HOME are placed, so runs do not
    // touch the user's own profile.
    std::string home;
};

// Returns seconds from just before posix_spawn until stdout contains "first-bridge-message" plus a
// newline. Returns nothing if the pipe or the spawn fails, the child closes stdout first, or 60 s
// pass. The child is always sent SIGTERM and reaped before the function returns.
std::optional<double> seconds_to_first_message(const Contender& contender) {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) variables.emplace_back(*entry);
    for (const auto& [name, value] : contender.environment) variables.push_back(name + "=" + value);
    variables.push_back("XDG_DATA_HOME=" + contender.home + "/data");
    variables.push_back("XDG_CACHE_HOME=" + contender.home + "/cache");
    std::vector<char*> envp;
    for (auto& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);

    int out[2];
    // O_CLOEXEC keeps these descriptors from leaking into the child; the dup2 actions give it
    // clean copies on 0, 1 and 2.
    if (pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
    int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, null_fd, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, null_fd, 2);
    std::string program = contender.executable;
    char* argv[] = {program.data(), nullptr};

    const auto start = Clock::now();
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    // The parent closes its write end, so read returns 0 once the child and anything it started
    // have closed stdout.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(null_fd);
    if (rc != 0) {
        ::close(out[0]);
        return std::nullopt;
    }

    std::optional<double> elapsed;
    std::string buffer;
    const auto deadline = start + std::chrono::seconds(60);
    while (!elapsed) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd fd{out[0], POLLIN, 0};
        // The poll timeout shrinks with each pass, so the 60 s limit counts from the start and not
        // from the last read.
        if (left <= 0 || ::poll(&fd, 1, static_cast<int>(left)) <= 0) break;
        char chunk[4096];
        const ssize_t n = ::read(out[0], chunk, sizeof chunk);
        if (n <= 0) break;
        buffer.append(chunk, static_cast<std::size_t>(n));
        // The whole buffer is searched because a read may split the marker.
        if (buffer.find("first-bridge-message\n") != std::string::npos)
            elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    ::close(out[0]);
    return elapsed;
}

// With {3, 1, 2}, mid is 1 and the result is 2. With {4, 1, 3, 2}, mid is 2 and the result is (2 +
// 3) / 2 = 2.5. Only called with non-empty vectors.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Returns an empty string if mkdtemp fails.
std::string fresh_home(const char* name) {
    std::string path = (std::filesystem::temp_directory_path() / (std::string("qm-bench-") + name + "-XXXXXX")).string();
    return mkdtemp(path.data()) ? path : std::string();
}

void BM_StartupToFirstBridgeMessage(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X server: run under xvfb-run");
        return;
    }
    const Contender quillmere{QM_EXECUTABLE, {{"QM_TEST_PAGE_SCRIPT", QM_FIRST_MESSAGE_SCRIPT}}, fresh_home("app")};
    const Contender minimal{QM_MINIMAL_EXECUTABLE, {}, fresh_home("minimal")};
    // One unmeasured start each, so both find their profile folders made and their files cached.
    seconds_to_first_message(quillmere);
    seconds_to_first_message(minimal);

    std::vector<double> app_times, minimal_times;
    for (auto _ : state) {
        // Minimal goes first in every iteration, so both programs meet the same machine state in
        // turn.
        const auto base = seconds_to_first_message(minimal);
        const auto app = seconds_to_first_message(quillmere);
        if (!base || !app) {
            state.SkipWithError("a program did not report its first bridge message");
            break;
        }
        minimal_times.push_back(*base);
        app_times.push_back(*app);
        // Only Quillmere's time counts as the iteration time; the minimal times feed the counters
        // below.
        state.SetIterationTime(*app);
    }
    std::error_code ignored;
    std::filesystem::remove_all(quillmere.home, ignored);
    std::filesystem::remove_all(minimal.home, ignored);
    if (app_times.empty()) return;

    const double app_ms = median(app_times) * 1000;
    const double minimal_ms = median(minimal_times) * 1000;
    state.counters["quillmere_median_ms"] = app_ms;
    state.counters["minimal_median_ms"] = minimal_ms;
    // For example, 130 ms against 100 ms gives 1.30, which is reported as met because the test is
    // <= 1.3.
    state.counters["ratio"] = app_ms / minimal_ms;
    std::printf(
        "start to first bridge message, medians of %zu alternating starts: Quillmere %.1f ms, minimal "
        "program %.1f ms, ratio %.2f (target 1.30: %s)\n",
        app_times.size(), app_ms, minimal_ms, app_ms / minimal_ms, app_ms / minimal_ms <= 1.3 ? "met" : "missed");
}
// Manual time is needed because each iteration also runs the unmeasured minimal program.
BENCHMARK(BM_StartupToFirstBridgeMessage)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

#endif

}  // namespace

BENCHMARK_MAIN();
