#include "runtime/warm_lane.hpp"

#include <gtest/gtest.h>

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

TEST(WarmLane, TheNextTaskStartsOnTheWorkerStillAwakeAndABusyOneHoldsNobodyUp) {
    boost::asio::thread_pool pool(4);
    WarmLane lane(pool.get_executor(), 2s);

    std::promise<std::thread::id> first;
    lane.post([&] { first.set_value(std::this_thread::get_id()); });
    const auto first_worker = first.get_future().get();
    ASSERT_TRUE(eventually([&] { return lane.has_lingering_worker(); }));

    // Handed to the lingering worker: same thread. It blocks until released.
    std::promise<std::thread::id> second;
    std::promise<void> release;
    auto released = release.get_future();
    lane.post([&] {
        second.set_value(std::this_thread::get_id());
        released.wait();
    });
    EXPECT_EQ(second.get_future().get(), first_worker);

    // That worker is busy: the next task goes to another worker and finishes meanwhile.
    std::promise<std::thread::id> third;
    auto third_done = third.get_future();
    lane.post([&] { third.set_value(std::this_thread::get_id()); });
    ASSERT_EQ(third_done.wait_for(5s), std::future_status::ready);
    EXPECT_NE(third_done.get(), first_worker);

    release.set_value();
    pool.join();  // the lingering worker gives up after its linger
    EXPECT_FALSE(lane.has_lingering_worker());
}

}  // namespace
}  // namespace quillmere
