/*
 * Assembles the ApplicationContext from the settings, the package details, the manifests and
 * main-window grants wrapped in a PermissionAuthority, the default icon and the asset table. The
 * work runs on a pthread whose stack size the caller picks, and every exception becomes an error
 * value on that thread. create_application_context writes any failure line to stderr and ends the
 * process with status 101.
 */
#include "app/context_assembly.hpp"

#include "config/main_capability.hpp"
#include "config/permission_tables.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <system_error>

namespace quillmere {

namespace {

#ifdef QM_TEST_FAULTS
// Test builds only: QM_TEST_FAULT=context makes the window pattern fail to compile, and
// QM_TEST_FAULT=context-exception makes the context code throw, so the fatal paths can be shown.
std::string_view test_fault() {
    const char* fault = std::getenv("QM_TEST_FAULT");
    return fault == nullptr ? std::string_view{} : std::string_view(fault);
}
#endif

std::span<const std::string_view> capability_window_patterns() {
#ifdef QM_TEST_FAULTS
    static constexpr std::string_view broken[] = {"[main"};
    if (test_fault() == "context") return broken;
#endif
    return main_capability.windows;
}

}  // namespace

std::expected<ApplicationContext, ContextError> generated_context(EmbeddedAssetTable assets) {
#ifdef QM_TEST_FAULTS
    if (test_fault() == "context-exception") throw std::bad_alloc();
#endif
    // Steps run in order and stop at the first failure, whose text becomes the ContextError;
    // build_manifests returns no error, so only settings, package, grants and authority are
    // checked.
    auto settings = build_application_settings();
    if (!settings) return std::unexpected(ContextError{settings.error()});
    auto asset_record = std::make_unique<const EmbeddedAssetTable>(assets);
    auto package = build_package_details();
    if (!package) return std::unexpected(ContextError{package.error()});

    auto manifests = build_manifests();
    auto grants = build_main_window_grants(capability_window_patterns());
    if (!grants) return std::unexpected(ContextError{grants.error()});
    auto authority = PermissionAuthority::make(std::move(manifests), std::move(*grants));
    if (!authority) return std::unexpected(ContextError{authority.error()});

    return ApplicationContext{
        .settings = std::move(*settings),
        .packageDetails = std::move(*package),
        .applicationIcon = std::nullopt,
        .defaultWindowIcon = default_window_icon(),
        .permissionAuthority = std::move(*authority),
        .assets = std::move(asset_record),
        .pluginScripts = std::nullopt,
    };
}

std::expected<ApplicationContext, ContextError> run_generated_context(EmbeddedAssetTable assets) noexcept {
    try {
        return generated_context(assets);
    } catch (const std::exception& e) {
        return std::unexpected(ContextError{e.what()});
    } catch (...) {
        return std::unexpected(ContextError{"unknown exception"});
    }
}

namespace {

struct ContextThreadJob {
    EmbeddedAssetTable assets;
    std::optional<std::expected<ApplicationContext, ContextError>> result;
};

// run_generated_context already turns exceptions into values; this catch covers what may escape
// while emplacing the result, so nothing unwinds out of the C entry point.
extern "C" void* context_thread_body(void* argument) {
    auto* job = static_cast<ContextThreadJob*>(argument);
    try {
        job->result.emplace(run_generated_context(job->assets));
    } catch (...) {
        job->result.reset();  // reported as a failed context by the waiting thread
    }
    return nullptr;
}

std::string thread_start_failure(int code) {
    return "unable to create thread with 8MiB stack: " + std::generic_category().message(code);
}

}  // namespace

std::expected<ApplicationContext, std::string> create_application_context_on_thread(EmbeddedAssetTable assets,
                                                                                    std::size_t stack_size) {
    // A standard thread cannot choose its stack size; the thread attributes can.
    pthread_attr_t attributes;
    if (int rc = pthread_attr_init(&attributes); rc != 0) return std::unexpected(thread_start_failure(rc));
    // job lives on this stack and the thread writes into it, so the join below must come before
    // job is read or leaves scope.
    ContextThreadJob job{assets, std::nullopt};
    pthread_t thread;
    int rc = pthread_attr_setstacksize(&attributes, stack_size);
    // A rejected stack size, such as one below the system minimum, skips creation and is reported
    // with its code.
    if (rc == 0) rc = pthread_create(&thread, &attributes, context_thread_body, &job);
    // Destroying the attributes once the thread exists does not affect that thread.
    pthread_attr_destroy(&attributes);
    if (rc != 0) return std::unexpected(thread_start_failure(rc));
    pthread_join(thread, nullptr);

    // An empty result and an error both collapse to context_failure_line; the ContextError's own
    // text is not passed on.
    if (!job.result || !job.result->has_value()) return std::unexpected(std::string(context_failure_line));
    return std::move(**job.result);
}

ApplicationContext create_application_context(EmbeddedAssetTable assets) {
    auto context = create_application_context_on_thread(assets);
    if (!context) exit_fatally(context.error());
    return std::move(*context);
}

void exit_fatally(std::string_view line) noexcept {
    // quick_exit runs at_quick_exit handlers but no static destructors or atexit handlers and need
    // not flush streams, hence the explicit fflush before it.
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::quick_exit(101);
}

}  // namespace quillmere
