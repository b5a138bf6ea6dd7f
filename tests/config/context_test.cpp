/*
 * Checks the application context that the shared test fixture builds: its configuration,
 * permission authority, package details, default window icon and assets table. It then checks the
 * thread that builds a context, the fatal exit path and, under QM_TEST_FAULTS, the fault switch
 * that makes creation fail. Most tests read built_context(), while the thread test builds a fresh
 * context from empty_assets() and compares it with that shared one.
 */
#include "app/context_assembly.hpp"
#include "test_context.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace quillmere {
namespace {

using testing::built_context;
using testing::empty_assets;

TEST(ApplicationContext, HoldsTheConfigurationIconAuthorityAndAssets) {
    const ApplicationContext& context = built_context();
    EXPECT_EQ(context.settings.app.windows.size(), 1u);
    EXPECT_EQ(context.permissionAuthority.manifests().size(), 11u);
    EXPECT_EQ(context.permissionAuthority.allowedGrants().size(), 93u);

    // The package's version is the configuration's version text, parsed.
    EXPECT_EQ(context.packageDetails.version, parse_semantic_version(context.settings.version).value());
    EXPECT_EQ(context.packageDetails.name, context.settings.applicationName);

    ASSERT_TRUE(context.defaultWindowIcon.has_value());
    EXPECT_EQ(context.defaultWindowIcon->width, 32u);
    EXPECT_EQ(context.defaultWindowIcon->height, 32u);
    // 32 × 32 pixels at four bytes each gives 4096 bytes of RGBA.
    ASSERT_EQ(context.defaultWindowIcon->rgba.size(), 4096u);
    std::size_t transparent = 0;
    // Starting at index 3 and stepping by 4 visits the alpha byte of each of the 1024 pixels.
    for (std::size_t i = 3; i < 4096; i += 4) transparent += context.defaultWindowIcon->rgba[i] == 0;
    EXPECT_EQ(transparent, 76u);
    // Referred to in place: two contexts share the same pixel data.
    EXPECT_EQ(context.defaultWindowIcon->rgba.data(), default_window_icon().rgba.data());

    EXPECT_FALSE(context.applicationIcon.has_value());
    EXPECT_FALSE(context.pluginScripts.has_value());

    // The context holds its own heap copy of the table the caller passed in.
    ASSERT_NE(context.assets, nullptr);
    EXPECT_NE(context.assets.get(), &empty_assets());
    // The copy's entries point at the same storage as the caller's table, so the entries
    // themselves are not duplicated.
    EXPECT_EQ(context.assets->entries().data(), empty_assets().entries().data());
}

TEST(ApplicationContext, IsBuiltOnItsOwnThread) {
    auto context = create_application_context_on_thread(empty_assets());
    ASSERT_TRUE(context.has_value()) << context.error();
    EXPECT_EQ(context->settings.app.windows[0].label, "main");
    // A context built on the thread ends up with as many grants as the shared one.
    EXPECT_EQ(context->permissionAuthority.allowedGrants().size(), built_context().permissionAuthority.allowedGrants().size());
}

TEST(ApplicationContext, ThreadThatCannotStartGivesTheFatalText) {
    // One byte of stack is below every system's minimum, so the thread cannot be started.
    auto context = create_application_context_on_thread(empty_assets(), 1);
    ASSERT_FALSE(context.has_value());
    EXPECT_EQ(context.error(), "unable to create thread with 8MiB stack: Invalid argument");
}

TEST(ApplicationContextDeathTest, ExitFatallyWritesOneLineAndExitsWith101) {
    // The threadsafe style re-runs the test binary for the child instead of forking a process that
    // may already hold threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The anchored pattern demands that stderr holds exactly the message followed by one newline.
    EXPECT_EXIT(exit_fatally("unable to create thread with 8MiB stack: Resource temporarily unavailable"),
                ::testing::ExitedWithCode(101), "^unable to create thread with 8MiB stack: Resource temporarily unavailable\n$");
}

#ifdef QM_TEST_FAULTS
TEST(ApplicationContextDeathTest, FailingContextExitsWith101AndOneLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Both fault values must end in the same exit code and the same single line.
    for (const char* fault : {"context", "context-exception"}) {
        SCOPED_TRACE(fault);
        // The variable is set inside the death statement, so only the child process sees it; if
        // the fault does not fire, the exit code 0 makes the expectation fail.
        EXPECT_EXIT(
            {
                ::setenv("QM_TEST_FAULT", fault, 1);
                create_application_context(empty_assets());
                std::exit(0);  // not reached when the fault works
            },
            ::testing::ExitedWithCode(101), "^the application context failed while it was being created\n$");
    }
}

TEST(ApplicationContext, FaultSwitchNamesTheBrokenPattern) {
    ::setenv("QM_TEST_FAULT", "context", 1);
    auto context = run_generated_context(empty_assets());
    ::unsetenv("QM_TEST_FAULT");
    // The variable is cleared before any ASSERT can return, so later tests in the process run
    // without the fault.
    ASSERT_FALSE(context.has_value());
    // The detail is the same text GlobPattern gives for an unclosed set at byte 0.
    EXPECT_EQ(context.error().detail, "pattern \"[main\" does not compile at byte 0: unclosed set");
}
#endif

}  // namespace
}  // namespace quillmere
