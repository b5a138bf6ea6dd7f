// Processor per call on the answer path of the reading commands, as the desktop window runs it: a
// main thread hands cockatrice_connection_status to the bridge, the command runs as a task of its own
// on a runtime worker, and its answer comes back to the main thread, either inside the handler (which
// waits a moment when the bridge says the answer follows at once) or through the main thread's queue
// (here a condition variable stands in for the main loop). Two ways, alternating sample by sample in
// the same run:
//  - lane and wait: the code as it ships (the warm lane, the handler's wait when a worker that was
//    awake took the command);
//  - plain: the command posted to the runtime, no lane, no wait.
// Calls come 1, 100, 500, 1,000, 2,000 and 5,000 a second, and back to back (each call as soon as the
// answer before it is delivered). The processor time is the whole process's (every thread), from
// getrusage, divided by the calls; the round trip is from the hand-over to the delivery on the main
// thread, p50 and p99 over every call of every sample. "caught" counts the calls a worker that was
// awake took, "waits ran out" the handler's waits that ended without the answer. Goal at every rate:
// lane and wait within 1.2x of plain in processor per call, unless its p50 round trip is at least 1.5x
// better there.
//
//   build-bench/bench/bridge/bridge_answer_path_bench [samples]
//
// The main thread's timer slack is set to 1 ns so that the calls come at the rate asked for (the
// default 50 us would make 200 us gaps 250 us long).

#include "bridge/dispatch_command.hpp"
#include "runtime/answer_slot.hpp"
#include "runtime/answer_wait.hpp"
#include "runtime/runtime.hpp"

#include <sys/prctl.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace quillmere;
using Clock = std::chrono::steady_clock;

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

double median(std::vector<double> values) { return percentile(std::move(values), 0.5); }

double processor_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The main thread's queue: a worker posts a delivery and wakes the main thread.
class MainQueue {
public:
    void post(AnswerSlot::Delivery delivery) {
        {
            std::lock_guard guard(lock_);
            items_.push_back(std::move(delivery));
        }
        ready_.notify_one();
    }
    // Runs what is queued, waiting until something is.
    void run_one() {
        std::unique_lock guard(lock_);
        ready_.wait(guard, [&] { return !items_.empty(); });
        auto delivery = std::move(items_.front());
        items_.pop_front();
        guard.unlock();
        delivery();
    }

private:
    std::mutex lock_;
    std::condition_variable ready_;
    std::deque<AnswerSlot::Delivery> items_;
};

enum class Way { lane_and_wait, plain };

// The handler's record of its waits, with the window's grace; the main thread's alone, as in the window.
AnswerWait answer_wait(std::chrono::microseconds(200));

struct Sample {
    double processor_us_per_call;
    std::vector<double> round_trips_us;
    int caught = 0;  // taken by a worker that was awake
    int waits_ran_out = 0;  // the handler waited and the answer did not come within the wait
};

// `calls` calls, one every `gap` (none: back to back).
Sample run(Way way, const cockatrice::connection::CockatriceConnectionState& state, MainQueue& queue, int calls,
           std::chrono::microseconds gap) {
    Sample sample{};
    sample.round_trips_us.reserve(static_cast<std::size_t>(calls));
    const double processor_before = processor_seconds();
    auto next = Clock::now();
    for (int i = 0; i < calls; ++i) {
        if (gap.count() > 0) {
            next += gap;
            std::this_thread::sleep_until(next);
        }
        const auto start = Clock::now();
        bool delivered = false;
        auto slot = std::make_shared<AnswerSlot>();
        slot->expect();
        bridge::CommandRequest request{"cockatrice_connection_status", nlohmann::json::object(),
                                       [slot, &queue, &delivered](bridge::CommandAnswer answer) {
                                           AnswerSlot::Delivery delivery = [&delivered, answer = std::move(answer)] {
                                               if (!answer || answer->empty()) std::abort();
                                               delivered = true;
                                           };
                                           if (!slot->offer(delivery)) queue.post(std::move(delivery));
                                       }};
        if (way == Way::lane_and_wait)
            bridge::dispatch_command(request, state);
        else
            bridge::dispatch_command(request, state, runtime_executor());
        // As the window's handler does: the plain way never waits, since nothing answers at once there.
        const auto grace = answer_wait.before_answer(request.answers_at_once);
        auto delivery = slot->await(grace);
        if (grace.count() > 0) {
            answer_wait.ended(static_cast<bool>(delivery));
            sample.waits_ran_out += delivery ? 0 : 1;
        }
        if (delivery) delivery();
        sample.caught += request.answers_at_once ? 1 : 0;
        while (!delivered) queue.run_one();
        sample.round_trips_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    sample.processor_us_per_call = (processor_seconds() - processor_before) * 1e6 / calls;
    return sample;
}

}  // namespace

int main(int argc, char** argv) {
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    const int samples = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const cockatrice::connection::CockatriceConnectionState state;
    MainQueue queue;
    // Warm up both ways: the workers exist and every allocation the path makes has been made once.
    for (const Way way : {Way::lane_and_wait, Way::plain}) {
        run(way, state, queue, 2'000, std::chrono::microseconds(0));
        run(way, state, queue, 100, std::chrono::microseconds(2'000));
    }

    struct Rate {
        const char* name;
        int calls;
        std::chrono::microseconds gap;
    };
    const Rate rates[] = {
        {"1 call/s", 8, std::chrono::microseconds(1'000'000)},    {"100 calls/s", 200, std::chrono::microseconds(10'000)},
        {"500 calls/s", 500, std::chrono::microseconds(2'000)},   {"1,000 calls/s", 1'000, std::chrono::microseconds(1'000)},
        {"2,000 calls/s", 2'000, std::chrono::microseconds(500)}, {"5,000 calls/s", 5'000, std::chrono::microseconds(200)},
        {"back to back", 20'000, std::chrono::microseconds(0)},
    };
    std::printf("cockatrice_connection_status through the answer path, %u runtime workers, %d samples a way, alternating\n",
                std::max(1u, std::thread::hardware_concurrency()), samples);
    for (const Rate& rate : rates) {
        std::vector<Sample> lane, plain;
        for (int s = 0; s < samples; ++s) {
            // Which way goes first alternates too.
            if (s % 2 == 0) {
                lane.push_back(run(Way::lane_and_wait, state, queue, rate.calls, rate.gap));
                plain.push_back(run(Way::plain, state, queue, rate.calls, rate.gap));
            } else {
                plain.push_back(run(Way::plain, state, queue, rate.calls, rate.gap));
                lane.push_back(run(Way::lane_and_wait, state, queue, rate.calls, rate.gap));
            }
        }
        struct Figures {
            double processor, p50, p99;
        };
        auto print = [&](const char* way, const std::vector<Sample>& all) {
            std::vector<double> processor, round_trips;
            int caught = 0, ran_out = 0, calls = 0;
            for (const Sample& s : all) {
                processor.push_back(s.processor_us_per_call);
                round_trips.insert(round_trips.end(), s.round_trips_us.begin(), s.round_trips_us.end());
                caught += s.caught;
                ran_out += s.waits_ran_out;
                calls += static_cast<int>(s.round_trips_us.size());
            }
            const Figures figures{median(processor), percentile(round_trips, 0.5), percentile(round_trips, 0.99)};
            std::printf(
                "  %-13s processor/call median %7.1f us (min %7.1f, max %7.1f)   round trip p50 %7.1f us p99 %8.1f us"
                "   caught %d, waits ran out %d of %d\n",
                way, figures.processor, *std::min_element(processor.begin(), processor.end()),
                *std::max_element(processor.begin(), processor.end()), figures.p50, figures.p99, caught, ran_out, calls);
            return figures;
        };
        std::printf("%s (%d calls a sample)\n", rate.name, rate.calls);
        const Figures with_lane = print("lane and wait", lane);
        const Figures without = print("plain", plain);
        const double processor_ratio = with_lane.processor / without.processor;
        const double round_trip_gain = without.p50 / with_lane.p50;
        std::printf("  lane and wait vs plain: processor/call %.2fx, round trip p50 %.2fx better; goal %s\n", processor_ratio,
                    round_trip_gain, processor_ratio <= 1.2 || round_trip_gain >= 1.5 ? "met" : "NOT met");
    }
    return 0;
}
