// One page-to-native round trip of cockatrice_connection_status in the real window, beside a bare
// script-message echo of a message of the same size, alternating call by call in the same page
// (test builds only: the page script and the echo handler exist there). The page's clock steps in
// whole milliseconds, so a sample is the mean of a batch of 200 calls made one after another (each
// awaited before the next, as the page makes them), which moves in steps of 5 us; p50 and p99 are
// over those batch means. Target: the command's p50 within 1.2x of the echo's, its p99 within
// 2x of the echo's p99.
//
//   xvfb-run -a -s "-screen 0 1920x1200x24" build-bench/bench/bridge/bridge_round_trip_bench [runs]

#include <nlohmann/json.hpp>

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
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

double percentile(std::vector<double> samples, double p) {
    const auto index = static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1));
    std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(index), samples.end());
    return samples[index];
}

/// Starts the program with the benchmark's page script and returns its "roundtrip" record.
std::optional<nlohmann::json> one_run() {
    char pattern[] = "/tmp/qm-bridge-bench-XXXXXX";
    if (!mkdtemp(pattern)) return std::nullopt;
    const std::string home = pattern;
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) variables.emplace_back(*entry);
    variables.push_back(std::string("QM_TEST_PAGE_SCRIPT=") + QM_ROUND_TRIP_SCRIPT);
    variables.push_back("XDG_DATA_HOME=" + home + "/data");
    variables.push_back("XDG_CACHE_HOME=" + home + "/cache");
    std::vector<char*> envp;
    for (auto& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);

    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
    const int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, null_fd, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, null_fd, 2);
    char* argv[] = {const_cast<char*>(QM_EXECUTABLE), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, QM_EXECUTABLE, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(null_fd);
    if (spawned != 0) return std::nullopt;

    std::optional<nlohmann::json> record;
    std::string buffer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (!record && std::chrono::steady_clock::now() < deadline) {
        pollfd fd{out[0], POLLIN, 0};
        if (poll(&fd, 1, 1000) <= 0) continue;
        char chunk[65536];
        const ssize_t n = ::read(out[0], chunk, sizeof chunk);
        if (n <= 0) break;
        buffer.append(chunk, static_cast<std::size_t>(n));
        for (std::size_t end; !record && (end = buffer.find('\n')) != std::string::npos;) {
            const std::string line = buffer.substr(0, end);
            buffer.erase(0, end + 1);
            if (!line.starts_with("QMTEST ")) continue;
            auto parsed = nlohmann::json::parse(line.substr(7), nullptr, false);
            if (parsed.is_object() && parsed.value("event", "") == "roundtrip") record = std::move(parsed);
        }
    }
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    ::close(out[0]);
    std::filesystem::remove_all(home);
    return record;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::vector<double> bridge, bare, refused;
    for (int run = 0; run < runs; ++run) {
        const auto record = one_run();
        if (!record) {
            std::fprintf(stderr, "run %d: no round-trip record (is this a test build, under an X server?)\n", run + 1);
            return 1;
        }
        const auto run_bridge = (*record)["bridge"].get<std::vector<double>>();
        const auto run_bare = (*record)["bare"].get<std::vector<double>>();
        const auto run_refused = (*record)["refused"].get<std::vector<double>>();
        const int batch = (*record)["batchSize"].get<int>();
        std::printf("run %d: %zu + %zu batches of %d calls, timer step %.3f ms, answer %s\n", run + 1, run_bridge.size(),
                    run_bare.size(), batch, (*record)["granularity"].get<double>(),
                    (*record)["answer"].get<std::string>().c_str());
        std::printf("  status via bridge  p50 %7.1f us  p99 %7.1f us\n", 1000 * percentile(run_bridge, 0.5),
                    1000 * percentile(run_bridge, 0.99));
        std::printf("  bare echo          p50 %7.1f us  p99 %7.1f us\n", 1000 * percentile(run_bare, 0.5),
                    1000 * percentile(run_bare, 0.99));
        std::printf("  refused name       p50 %7.1f us  p99 %7.1f us  (the shell's own path, no task)\n",
                    1000 * percentile(run_refused, 0.5), 1000 * percentile(run_refused, 0.99));
        std::printf("  status / echo      p50 %.2fx  p99 %.2fx\n", percentile(run_bridge, 0.5) / percentile(run_bare, 0.5),
                    percentile(run_bridge, 0.99) / percentile(run_bare, 0.99));
        bridge.insert(bridge.end(), run_bridge.begin(), run_bridge.end());
        refused.insert(refused.end(), run_refused.begin(), run_refused.end());
        bare.insert(bare.end(), run_bare.begin(), run_bare.end());
    }
    const double ratio = percentile(bridge, 0.5) / percentile(bare, 0.5);
    const double tail_ratio = percentile(bridge, 0.99) / percentile(bare, 0.99);
    std::printf(
        "all runs: status via bridge p50 %.1f us p99 %.1f us; bare echo p50 %.1f us p99 %.1f us; "
        "p50 ratio %.2f (target 1.2 or less); p99 ratio %.2f (target 2 or less); refused name p50 %.1f us "
        "p99 %.1f us\n",
        1000 * percentile(bridge, 0.5), 1000 * percentile(bridge, 0.99), 1000 * percentile(bare, 0.5),
        1000 * percentile(bare, 0.99), ratio, tail_ratio, 1000 * percentile(refused, 0.5), 1000 * percentile(refused, 0.99));
    return 0;
}
