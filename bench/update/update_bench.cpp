// Update figures, each beside its floor, alternating in the same run, as p50 and p99 over all runs:
//  - verification of a 64 MiB package with a prehashed signature, beside the BLAKE2b-512 hash of
//    the same bytes already in memory, in the same process (libsodium's crypto_generichash). A
//    prehashed signature is checked over that digest, so hashing the package is the least any
//    verification must do; what verification adds is reading the staged file and the key and
//    signature checks. (A separate verifier program would mostly measure its own start.)
//  - its download from a loopback HTTPS server into the unnamed staging file, beside `curl -o`;
//  - the peak resident memory of a process that downloads and verifies it (target: below twice
//    the package size);
//  - (test builds, under an X server) start-up to the page's first paint with an update endpoint
//    that never answers, beside one that answers 204.
//
//   xvfb-run -a -s "-screen 0 1920x1200x24" bench/update/update_bench [runs]

#include "https_server.hpp"
#include "test_support.hpp"

#include "update/package_download.hpp"
#include "update/signature_check.hpp"

#ifdef QM_EXECUTABLE
#include "app_process.hpp"
#endif

#include <fcntl.h>
#include <sodium.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

using namespace quillmere;
using namespace quillmere::update_test;
using Clock = std::chrono::steady_clock;

constexpr std::size_t package_size = 64u * 1024 * 1024;

int spawn_and_wait(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Figures {
    std::vector<double> samples;
    double percentile(double p) const {
        auto sorted = samples;
        std::ranges::sort(sorted);
        const auto index = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
        return sorted[index];
    }
};

// Runs `ours` and `floor` alternately and prints both distributions and the ratio of the medians.
void side_by_side(const char* title, const char* ours_name, const char* floor_name, int runs, const std::function<bool()>& ours,
                  const std::function<bool()>& floor) {
    Figures a, b;
    for (int i = 0; i < runs; ++i) {
        for (int which = 0; which < 2; ++which) {
            const bool first = (i + which) % 2 == 0;  // alternate which goes first
            const auto start = Clock::now();
            const bool ok = first ? ours() : floor();
            const double ms = milliseconds(Clock::now() - start);
            if (!ok) std::printf("  run %d of %s failed\n", i, first ? ours_name : floor_name);
            (first ? a : b).samples.push_back(ms);
        }
    }
    std::printf("%s (%d runs each, alternating)\n", title, runs);
    std::printf("  %-34s p50 %9.2f ms   p99 %9.2f ms\n", ours_name, a.percentile(0.5), a.percentile(0.99));
    std::printf("  %-34s p50 %9.2f ms   p99 %9.2f ms\n", floor_name, b.percentile(0.5), b.percentile(0.99));
    std::printf("  ratio of p50: %.3f\n\n", a.percentile(0.5) / b.percentile(0.5));
    std::fflush(stdout);
}

// The child of the memory figure: download and verify once, then print the peak resident size.
int measure_memory(const std::string& url, const std::string& ca, const std::string& pubkey, const std::string& signature,
                   const std::string& folder) {
    update::UpdateClient client;
    client.trust.ca_file = ca;
    struct rusage before {};
    getrusage(RUSAGE_SELF, &before);
    const update::AvailableUpdate release{{}, url, signature};
    const auto staged = update::download_package(release, client, folder, {}, {});
    if (!staged) return 2;
    if (!update::verify_package(*staged, pubkey, signature)) return 3;
    struct rusage after {};
    getrusage(RUSAGE_SELF, &after);
    std::printf("%ld %ld\n", before.ru_maxrss, after.ru_maxrss);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 7 && std::string(argv[1]) == "--measure-memory")
        return measure_memory(argv[2], argv[3], argv[4], argv[5], argv[6]);
    const int runs = argc > 1 ? std::max(2, std::atoi(argv[1])) : 20;

    TempDir root;
    const TestPki pki = make_test_pki(root / "pki");
    const MinisignKey key = make_minisign_key(root / "key");
    {
        std::string bytes(package_size, '\0');
        std::mt19937_64 random(42);
        for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
            const auto v = random();
            std::memcpy(bytes.data() + i, &v, 8);
        }
        bytes[0] = 'M';
        bytes[1] = 'Z';
        write_file(root / "package.exe", bytes);
    }
    const std::string signature = sign_file(key, root / "package.exe", false);
    std::printf("package: %zu bytes, prehashed minisign signature\n\n", package_size);

    // Verification: the package staged once (as the download leaves it), then verified again and
    // again from the staging file; the floor hashes the same bytes held in memory.
    {
        auto staged = update::StagedPackage::create(root.path()).value();
        const std::string bytes = read_file(root / "package.exe");
        staged.append(std::as_bytes(std::span(bytes)));
        if (sodium_init() < 0) return 1;
        const auto blake2b = [&bytes] {
            std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
            crypto_generichash_state state;
            crypto_generichash_init(&state, nullptr, 0, digest.size());
            crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
            crypto_generichash_final(&state, digest.data(), digest.size());
            return digest;
        };
        const auto expected = blake2b();
        side_by_side(
            "signature verification, 64 MiB prehashed", "verify_package (staging file)", "BLAKE2b-512 of the bytes in memory",
            runs, [&] { return verify_package(staged, key.pubkey_base64, signature).has_value(); },
            [&] { return blake2b() == expected; });
    }

    HttpsServer server(pki.server_cert, pki.server_key);
    server.answer("/package.exe", {200, "", root / "package.exe"});
    update::UpdateClient client;
    client.trust.ca_file = pki.ca_file.string();
    const update::AvailableUpdate release{{}, server.url("/package.exe"), signature};
    std::filesystem::create_directories(root / "staging");
    side_by_side(
        "download of the 64 MiB package over loopback HTTPS", "download_package (staging file)", "curl -o", runs,
        [&] {
            const auto staged = update::download_package(release, client, root / "staging", {}, {});
            return staged && staged->size() == package_size;
        },
        [&] {
            const bool ok = spawn_and_wait({"curl", "-s", "-f", "--cacert", pki.ca_file.string(), "-o",
                                            (root / "curl.out").string(), server.url("/package.exe")}) == 0;
            std::filesystem::remove(root / "curl.out");
            return ok;
        });

    // Peak memory: a fresh process downloads and verifies once and reports its peak resident size.
    {
        char self[4096];
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        self[n > 0 ? n : 0] = '\0';
        const std::string command = std::string(self) + " --measure-memory '" + server.url("/package.exe") + "' '" +
                                    pki.ca_file.string() + "' '" + key.pubkey_base64 + "' '" + signature + "' '" +
                                    (root / "staging").string() + "'";
        std::printf("peak resident memory of a process that downloads and verifies the package\n");
        for (int i = 0; i < 3; ++i) {
            FILE* child = ::popen(command.c_str(), "r");
            long start_kib = 0, peak_kib = 0;
            const int read = child ? std::fscanf(child, "%ld %ld", &start_kib, &peak_kib) : 0;
            const int status = child ? ::pclose(child) : -1;
            if (read != 2 || status != 0) {
                std::printf("  run %d failed\n", i);
                continue;
            }
            std::printf("  run %d: peak %ld KiB (%ld KiB before the download); package %zu KiB; peak / package %.3f\n", i,
                        peak_kib, start_kib, package_size / 1024,
                        static_cast<double>(peak_kib) / static_cast<double>(package_size / 1024));
        }
        std::printf("\n");
        std::fflush(stdout);
    }

#ifdef QM_EXECUTABLE
    if (std::getenv("DISPLAY")) {
        // Start-up to the page's first paint; the endpoint either accepts the request and never
        // answers, or answers 204 at once.
        server.answer("/never/updates/latest.json", {200, "", {}, true});
        server.answer("/none/updates/latest.json", {204, ""});
        const auto start_up = [&](const char* endpoint) {
            window_test::AppProcess app(QM_EXECUTABLE, {{"QM_TEST_PAGE_SCRIPT", QM_PAGE_PROBE},
                                                        {"QM_TEST_UPDATER_ENDPOINT", server.url(endpoint)},
                                                        {"QM_TEST_UPDATER_CA_FILE", pki.ca_file.string()}});
            return app.wait_event("painted").has_value();
        };
        side_by_side(
            "start-up to the first paint", "endpoint never answers", "endpoint answers 204", std::max(2, runs / 2),
            [&] { return start_up("/never/updates/latest.json"); }, [&] { return start_up("/none/updates/latest.json"); });
    } else {
        std::printf("start-up figures skipped: no X server (run under xvfb-run)\n");
    }
#endif
    return 0;
}
