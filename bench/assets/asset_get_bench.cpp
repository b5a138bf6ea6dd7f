// The request path of the private scheme (answer_asset_request: resolve the key, decode the file,
// pick its content type, build the response) for every embedded file, beside the floor: one
// BrotliDecoderDecompress of the same bytes into a buffer of the known size, reused across calls.
//
//  - warm: the two alternate in one process, one request then one floor decode per round;
//  - fresh process: each measurement is the first request of a new process (its pages of the
//    table and of the decoder not yet touched), and the same again with the executable's pages
//    dropped from the page cache just before, so the compressed bytes come from the disk.
//
// Run: build-bench/bench/assets/bench_assets
// Profile the warm request of one file: bench_assets --loop /assets/index-….js 3 under perf record.
#include "assets/asset_request.hpp"
#include "assets/embedded_asset_table.hpp"

#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

using namespace quillmere;
using Clock = std::chrono::steady_clock;

constexpr std::string_view origin = "quillmere://localhost";

double micros_since(Clock::time_point start) { return std::chrono::duration<double, std::micro>(Clock::now() - start).count(); }

double percentile(std::vector<double> samples, double p) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    return samples[static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1) + 0.5)];
}

const EmbeddedAsset* entry_of(std::string_view key) { return embedded_web_assets().find(key); }

/// One request as the scheme handler makes it; its time in microseconds.
double time_request(std::string_view key) {
    const auto start = Clock::now();
    auto response = answer_asset_request(embedded_web_assets(), key, origin);
    const double us = micros_since(start);
    if (!response || response->body.size() != entry_of(key)->size) {
        std::fprintf(stderr, "request %.*s failed\n", static_cast<int>(key.size()), key.data());
        std::exit(1);
    }
    benchmark::DoNotOptimize(response);
    return us;
}

/// The floor: one one-shot decode into `buffer`, which already has the file's size.
double time_floor(const EmbeddedAsset& entry, std::uint8_t* buffer) {
    const auto start = Clock::now();
    std::size_t decoded = entry.size;
    const auto result = BrotliDecoderDecompress(entry.brotli.size(), entry.brotli.data(), &decoded, buffer);
    const double us = micros_since(start);
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != entry.size) std::exit(1);
    benchmark::ClobberMemory();
    return us;
}

/// Pages of the entry's compressed bytes that are in memory right now, and how many it spans.
std::pair<std::size_t, std::size_t> resident_pages(const EmbeddedAsset& entry) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(entry.brotli.data()) & ~(page - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(entry.brotli.data() + entry.brotli.size());
    const std::size_t pages = (end - begin + page - 1) / page;
    std::vector<unsigned char> in_core(pages);
    if (mincore(reinterpret_cast<void*>(begin), end - begin, in_core.data()) != 0) return {0, pages};
    return {static_cast<std::size_t>(std::count_if(in_core.begin(), in_core.end(), [](auto c) { return c & 1; })), pages};
}

/// Drops the executable's pages that no process has mapped from the page cache, as after a reboot.
void evict_executable() {
    const int fd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::fdatasync(fd);  // pages of a freshly linked file stay dirty, and dirty pages are not dropped
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

/// In a fresh process: the first request (or floor decode) of one file, printed as
/// "<microseconds> <resident pages before> <pages>".
int measure_first(std::string_view what, std::string_view key, bool evict) {
    const EmbeddedAsset* entry = entry_of(key);
    if (!entry) return 2;
    // Here, not in the parent: starting a program reads its whole (small) file ahead, so bytes
    // dropped before the start would be back before the request.
    if (evict) evict_executable();
    std::unique_ptr<std::uint8_t[]> buffer;
    if (what == "floor") buffer.reset(new std::uint8_t[entry->size]);  // allocated, never touched
    const auto [resident, pages] = resident_pages(*entry);
    const double us = what == "floor" ? time_floor(*entry, buffer.get()) : time_request(key);
    std::printf("%.1f %zu %zu\n", us, resident, pages);
    return 0;
}

struct FirstRun {
    double us;
    std::size_t resident;
    std::size_t pages;
};

std::optional<FirstRun> run_child(const char* self, const char* what, std::string key, bool evict) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::string mode = "--first";
    std::string kind = what;
    std::string cache = evict ? "evict" : "keep";
    char* argv[] = {const_cast<char*>(self), mode.data(), kind.data(), key.data(), cache.data(), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        return std::nullopt;
    }
    std::string text;
    char chunk[256];
    for (ssize_t n; (n = ::read(out[0], chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    FirstRun run{};
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(text.c_str(), "%lf %zu %zu", &run.us, &run.resident, &run.pages) != 3)
        return std::nullopt;
    return run;
}

void print_row(const char* label, const std::vector<double>& request, const std::vector<double>& floor) {
    const double r50 = percentile(request, 0.5), r99 = percentile(request, 0.99);
    const double f50 = percentile(floor, 0.5), f99 = percentile(floor, 0.99);
    std::printf("  %-34s request p50 %9.1f us  p99 %9.1f us | floor p50 %9.1f us  p99 %9.1f us | p50 x%.2f\n", label, r50, r99,
                f50, f99, f50 > 0 ? r50 / f50 : 0.0);
}

/// Fresh processes, alternating request and floor; with `evict`, the page cache is dropped first.
void fresh_processes(const char* self, bool evict, int runs) {
    std::printf("\nfresh process per measurement%s, %d of each, alternating:\n",
                evict ? ", its file dropped from the page cache just before the first touch" : "", runs);
    for (const EmbeddedAsset& entry : embedded_web_assets().entries()) {
        std::vector<double> request, floor;
        std::size_t resident = 0, pages = 0;
        for (int i = 0; i < runs; ++i) {
            const auto r = run_child(self, "request", std::string(entry.key), evict);
            const auto f = run_child(self, "floor", std::string(entry.key), evict);
            if (!r || !f) {
                std::printf("  %s: a child failed\n", std::string(entry.key).c_str());
                break;
            }
            request.push_back(r->us);
            floor.push_back(f->us);
            resident += r->resident + f->resident;
            pages += r->pages + f->pages;
        }
        print_row(std::string(entry.key).c_str(), request, floor);
        std::printf("  %-34s compressed pages resident before the first touch: %zu of %zu\n", "", resident, pages);
    }
}

void warm(int rounds) {
    std::printf("\nwarm, one process, %d rounds of one request then one floor decode:\n", rounds);
    std::vector<double> all_request, all_floor;
    for (const EmbeddedAsset& entry : embedded_web_assets().entries()) {
        std::vector<std::uint8_t> buffer(entry.size);  // reused across calls
        std::vector<double> request, floor;
        for (int i = 0; i < 5; ++i) time_request(entry.key), time_floor(entry, buffer.data());
        for (int i = 0; i < rounds; ++i) {
            request.push_back(time_request(entry.key));
            floor.push_back(time_floor(entry, buffer.data()));
        }
        char label[96];
        std::snprintf(label, sizeof label, "%s (%zu B, %zu B br)", std::string(entry.key).c_str(), entry.size,
                      entry.brotli.size());
        print_row(label, request, floor);
        all_request.insert(all_request.end(), request.begin(), request.end());
        all_floor.insert(all_floor.end(), floor.begin(), floor.end());
    }
    // Requests by their share of a page load: every file once per round.
    print_row("all files, every request", all_request, all_floor);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--first") == 0)
        return measure_first(argv[2], argv[3], std::strcmp(argv[4], "evict") == 0);
    if (argc == 4 && std::strcmp(argv[1], "--loop") == 0) {
        // For a profiler: requests of one file for the given number of seconds.
        const auto until = Clock::now() + std::chrono::seconds(std::atoi(argv[3]));
        long n = 0;
        while (Clock::now() < until) time_request(argv[2]), ++n;
        std::printf("%ld requests\n", n);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--warm") == 0) {
        warm(400);
        return 0;
    }
    std::printf("asset requests (answer_asset_request) beside a one-shot brotli decode into a reused buffer\n");
    // The fresh-process runs come first: this process has not touched the compressed bytes yet, so
    // a child dropping them from the page cache really drops them.
    fresh_processes(argv[0], true, 21);
    fresh_processes(argv[0], false, 21);
    warm(400);
    return 0;
}
