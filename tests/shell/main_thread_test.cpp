// The main thread's queue for short work that a caller waits for: closures posted from any thread
// run on the main loop, in the order each thread posted them, ahead of idle work.

#include "shell/main_thread.hpp"

#include <glib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace quillmere::shell {
namespace {

TEST(MainQueue, RunsPostsFromAnyThreadOnTheMainLoopInOrderAheadOfIdleWork) {
    mark_main_thread();
    std::vector<int> ran;  // touched on the main thread only
    bool off_main = false;
    post_to_main([&] { ran.push_back(-1); });  // idle work posted first still runs last

    constexpr int threads = 4, posts = 200;
    constexpr std::size_t all = threads * posts + 2;
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < posts; ++i)
                post_to_main_now([&, value = t * posts + i] {
                    off_main |= !on_main_thread();
                    ran.push_back(value);
                });
        });
    for (auto& poster : posters) poster.join();
    // A closure may post another; it runs on a later turn of the loop.
    post_to_main_now([&] { post_to_main_now([&] { ran.push_back(-2); }); });

    for (int turn = 0; turn < 1000 && ran.size() < all; ++turn) g_main_context_iteration(nullptr, TRUE);
    ASSERT_EQ(ran.size(), all);
    EXPECT_FALSE(off_main);
    EXPECT_EQ(ran.back(), -1);
    EXPECT_EQ(ran[ran.size() - 2], -2);
    std::vector<int> last(threads, -1);
    for (std::size_t i = 0; i + 2 < ran.size(); ++i) {
        const int value = ran[i], t = value / posts;
        EXPECT_GT(value, last[t]) << "thread " << t << " out of order";
        last[t] = value;
    }
}

TEST(MainQueue, APostWakesAMainLoopThatIsWaiting) {
    mark_main_thread();
    bool ran = false;
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        post_to_main_now([&] { ran = true; });
    });
    // Blocks in poll until the post wakes it; without a wake-up this would wait for ever.
    while (!ran) g_main_context_iteration(nullptr, TRUE);
    poster.join();
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace quillmere::shell
