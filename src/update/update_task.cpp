#include "update/update_task.hpp"

#include "shell/updater_plugin.hpp"
#include "update/http_client.hpp"
#include "update/installer_launcher.hpp"
#include "update/package_download.hpp"
#include "update/package_install.hpp"
#include "update/signature_check.hpp"
#include "update/update_check.hpp"
#include "update/update_client.hpp"
#ifdef QM_UPDATER_TEST_TRUST
#include "update/test_trust.hpp"
#endif

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <pthread.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {
namespace {

// The check and the download block in the HTTP client, and the check has no time-out: an endpoint
// that never answers would hold a runtime worker for good. They run on this thread instead. Never
// destroyed, like the runtime: the process may end while it waits.
boost::asio::thread_pool& update_thread() {
    static auto* pool = new boost::asio::thread_pool(1);
    return *pool;
}

// The command line as the process received it, path first.
std::vector<std::string> process_arguments() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::string> arguments;
    for (std::size_t start = 0; start < text.size();) {
        const auto end = text.find('\0', start);
        arguments.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return arguments;
}

// Everything up to the installer's start; true when it started.
bool run_update(const shell::AppHandle& app) {
    // A peer that closes its end makes a TLS write raise SIGPIPE on this thread; blocked here, it
    // cannot end the program.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    const auto* plugin = app.plugin<shell::UpdaterPlugin>();
    if (!plugin) return false;
    nlohmann::ordered_json settings = plugin->settings();
    update::TransportTrust test_trust;
#ifdef QM_UPDATER_TEST_TRUST
    update::apply_test_trust(settings, test_trust);
#endif
    update::PlatformIdentity platform = update::this_platform();
    if (plugin->options().target) platform.target = *plugin->options().target;
    auto client = update::make_update_client(settings, app.context().packageDetails, process_arguments(), std::move(platform));
    if (!client) return false;
    client->headers = plugin->options().headers;
    if (!test_trust.ca_file.empty()) client->trust.ca_file = test_trust.ca_file;
    std::error_code ec;
    if (std::filesystem::read_symlink("/proc/self/exe", ec).empty()) return false;  // own path unknown

    const update::HttpGet get = [&](const std::string& url, const update::Headers& headers) {
        return update::http_get(url, headers, client->trust);
    };
    const auto offered = update::check_for_update(*client, get);
    if (!offered || !*offered) return false;
    const update::AvailableUpdate& release = **offered;

    const auto temp_root = std::filesystem::temp_directory_path(ec);
    if (ec) return false;
    const auto staged = update::download_package(
        release, *client, temp_root, [](std::size_t, auto) {}, [] {});
    if (!staged) return false;
    if (!update::verify_package(*staged, client->pubkey, release.signature)) return false;
    return update::install_package(*staged, release, *client, temp_root, update::start_installer, std::getenv("SYSTEMROOT"))
        .has_value();
}

}  // namespace

boost::asio::awaitable<void> update_task(shell::AppHandle app) {
    try {
#ifdef QM_TEST_FAULTS
        // Test builds only: an exception inside the update ends the update, not the program.
        if (const char* fault = std::getenv("QM_TEST_FAULT"); fault && std::string_view(fault) == "update-task")
            throw std::runtime_error("test fault in the update task");
#endif
        // g++ 12 may destroy a temporary of a co_await expression twice: the work is named first.
        auto work = boost::asio::co_spawn(
            update_thread(), [app]() -> boost::asio::awaitable<bool> { co_return run_update(app); }, boost::asio::use_awaitable);
        const bool started = co_await std::move(work);
        // The installer runs; the shell's clean-up runs on the main thread and then the process
        // ends with exit code 0.
        if (started) app.exit(0);
    } catch (...) {
        // The update reports nothing: the program goes on as if no update had been offered.
    }
}

}  // namespace quillmere
