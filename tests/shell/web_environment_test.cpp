/*
 * Checks that prepare_web_process_environment sets the painting thread count to 0 when it is unset
 * and leaves a value the user already set.
 */
#include "shell/web_environment.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

constexpr const char* painting_threads = "WEBKIT_SKIA_GPU_PAINTING_THREADS";

TEST(WebProcessEnvironment, PaintsWithoutThreadPoolUnlessTheUserChose) {
    unsetenv(painting_threads);
    quillmere::shell::prepare_web_process_environment();
    ASSERT_NE(std::getenv(painting_threads), nullptr);
    EXPECT_EQ(std::string(std::getenv(painting_threads)), "0");

    setenv(painting_threads, "3", 1);
    quillmere::shell::prepare_web_process_environment();
    EXPECT_EQ(std::string(std::getenv(painting_threads)), "3");
    // Cleared again so the variable does not carry over into later tests in the same process.
    unsetenv(painting_threads);
}

}  // namespace
