#include "runtime/warm_lane.hpp"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace quillmere {
namespace {

using namespace std::chrono_literals;

// Polls until done() holds or the time runs out.
template <typename Done>
bool eventually(Done done, std::chrono::milliseconds limit = 5000ms) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(100us);
    }
    return true;
}

TEST(WarmLane, EveryTaskRunsExactlyOnceWhenHandedFromManyThreads) {
    boost::asio::thread_pool pool(4);
    WarmLane lane(pool.get_executor(), 300us);
    constexpr int posters = 6, per_poster = 2000;
    std::vector<std::atomic<int>> runs(posters * per_poster);
    std::vector<std::thread> threads;
    for (int p = 0; p < posters; ++p)
        threads.emplace_back([&, p] {
            for (int i = 0; i < per_poster; ++i) {
                lane.post([&runs, index = p * per_poster + i] { runs[index].fetch_add(1); });
                if (i % 7 == 0) std::this_thread::sleep_for(20us);  // gaps, so tasks also meet a lingering worker
            }
        });
    for (auto& t : threads) t.join();
    ASSERT_TRUE(eventually([&] {
        for (auto& r : runs)
            if (r.load() == 0) return false;
        return true;
    }));
    for (std::size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i].load(), 1) << "task " << i;
    // Once nothing comes, the worker goes back to the pool.
    EXPECT_TRUE(eventually([&] { return !lane.has_lingering_worker(); }));
    pool.join();
}

// A clock the test moves by hand: a lingering worker stays until the test moves it past the linger.
struct HandClock {
    std::atomic<std::int64_t> ns{1'000'000'000};
    WarmLane::Clock function() {
        return [this] { return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(ns.load())); };
    }
    void advance(std::chrono::nanoseconds by) { ns.fetch_add(by.count()); }
};

// The lane as a whole, one task at a time on a clock the test moves: a worker lingers as LingerPolicy
// says, stays until the clock passes the linger, and a linger that ran out counts against the next.
TEST(WarmLane, AWorkerLingersAsThePolicySaysUntilTheClockPassesTheLinger) {
    const struct Case {
        const char* what;
        std::chrono::microseconds gap;  // since the task before
        std::chrono::microseconds linger;  // after this task
    } cases[] = {
        {"the first task", 0us, 0us},
        {"10 ms after", 10ms, 0us},
        {"600 us after: beyond half the longest linger", 600us, 0us},
        {"100 us after: a quarter of the longest", 100us, 250us},
        {"300 us after, right after a linger that ran out: the chance is let go", 300us, 0us},
        {"300 us after: twice the gap", 300us, 600us},
    };
    HandClock clock;
    boost::asio::io_context io;
    WarmLane lane(io.get_executor(), 1000us, clock.function());
    std::chrono::nanoseconds since_post{0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GE(c.gap, since_post);  // the clock never goes back here
        clock.advance(c.gap - since_post);
        since_post = {};
        std::atomic<bool> ran{false};
        EXPECT_FALSE(lane.post([&] { ran = true; }));  // nobody lingers between the cases
        io.restart();
        auto worker = std::async(std::launch::async, [&] { io.run(); });
        if (c.linger > 0us) {
            ASSERT_TRUE(eventually([&] { return lane.has_lingering_worker(); }));
            clock.advance(c.linger - 1us);
            since_post += c.linger - 1us;
            EXPECT_NE(worker.wait_for(1ms), std::future_status::ready);  // held by the clock
            clock.advance(1us);
            since_post += 1us;
        }
        ASSERT_EQ(worker.wait_for(5s), std::future_status::ready);
        EXPECT_TRUE(ran);
        EXPECT_FALSE(lane.has_lingering_worker());
    }
}

TEST(WarmLane, TheNextTaskStartsOnTheWorkerStillAwakeAndABusyOneHoldsNobodyUp) {
    boost::asio::thread_pool pool(4);
    HandClock clock;
    WarmLane lane(pool.get_executor(), 2s, clock.function());

    std::promise<void> first;
    lane.post([&] { first.set_value(); });
    first.get_future().get();
    clock.advance(10us);  // soon after the first: the worker that runs this one lingers
    std::promise<std::thread::id> lingering;
    lane.post([&] { lingering.set_value(std::this_thread::get_id()); });
    const auto lingering_worker = lingering.get_future().get();
    ASSERT_TRUE(eventually([&] { return lane.has_lingering_worker(); }));

    // Handed to the lingering worker: same thread. It blocks until released.
    std::promise<std::thread::id> second;
    std::promise<void> release;
    auto released = release.get_future();
    EXPECT_TRUE(lane.post([&] {
        second.set_value(std::this_thread::get_id());
        released.wait();
    }));
    EXPECT_EQ(second.get_future().get(), lingering_worker);

    // That worker is busy: the next task goes to another worker and finishes meanwhile.
    std::promise<std::thread::id> third;
    auto third_done = third.get_future();
    EXPECT_FALSE(lane.post([&] { third.set_value(std::this_thread::get_id()); }));
    ASSERT_EQ(third_done.wait_for(5s), std::future_status::ready);
    EXPECT_NE(third_done.get(), lingering_worker);

    release.set_value();
    // Past every linger, also one a worker starts after the clock last moved.
    auto joined = std::async(std::launch::async, [&] { pool.join(); });
    while (joined.wait_for(1ms) != std::future_status::ready) clock.advance(1s);
    EXPECT_FALSE(lane.has_lingering_worker());
}

}  // namespace
}  // namespace quillmere
