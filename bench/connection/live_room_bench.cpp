// Status and live-room reads while a session applies a burst of room events to a room of 10,000
// users, and the session's thread publishes a fresh status record with every event, the rate at
// which a busy room would change it. Each reader alternates its read with the floor: the same copy
// of a record it holds privately, with no lock and no writer. Goal: status reads stay below 50
// microseconds at p99; a live-room read takes the published view of the room, which a writer
// replaces without making readers wait, and never frees a view, so a read stays within 1.2x of its
// floor at p99. Fifty rounds, each on a fresh session and room, their samples pooled (in ten rounds
// the slowest hundredth of the live-room reads was about 25 reads, too few for a steady p99). Three
// reader threads: the status, a copy of the live room (floor: the same copy of a private record), and the
// live room's answer written straight from the published view (floor: the same JSON written from a
// private record). The live-room floors' record is copied from the published view, untimed, every
// 16 pairs of samples, so a floor copies what the read beside it copies (the room's users as they are
// then, and the chat lines kept so far) rather than the smaller room of before the burst; only every
// sixteenth read follows that copy's pass over the view. A reader that lets go of a replaced view last hands it
// to the sweep that the writer armed on the runtime when it replaced the view, which frees it; the answer's
// reader, like the command, lets go of its view after the answer is written.

#include <benchmark/benchmark.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_future.hpp>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include "bridge/result_json.hpp"
#include "cockatrice/connection/testing/in_memory_transport.hpp"
#include "cockatrice/connection/testing/manual_clock.hpp"
#include "cockatrice/connection/session_api.hpp"
#include "cockatrice/connection/session_task.hpp"
#include "runtime/runtime.hpp"

namespace {

using namespace quillmere::cockatrice;
using namespace quillmere::cockatrice::connection;
namespace net = boost::asio;
using Clock = std::chrono::steady_clock;

constexpr int room_users = 10'000;
constexpr int burst_events = 2'500;  // every fifth a user joining, the rest chat lines
constexpr int rounds = 50;  // each on a fresh session and room

double percentile(std::vector<double>& samples, double p) {
    if (samples.empty()) return 0;
    const auto index = static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1));
    std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(index), samples.end());
    return samples[index];
}

ServerInfoUser user(int i) {
    ServerInfoUser info;
    info.name = "user" + std::to_string(i);
    info.user_level = 1;
    return info;
}

std::string line_text(int i) { return "line " + std::to_string(i); }

/// Times fn once, in microseconds.
template <class Fn>
double time_us(Fn&& fn) {
    const auto start = Clock::now();
    fn();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

void StatusAndLiveRoomReadsDuringRoomBurst(benchmark::State& bench) {
    // The samples of every round, pooled: a round's burst now takes tens of milliseconds, too few reads
    // for a p99 of their own.
    std::vector<double> status_us, status_floor_us, live_us, live_floor_us, answer_us, answer_floor_us;
    std::vector<double> burst_ms_each;
    int status_writes_all = 0;
    // The program's runtime runs its sessions and commands, so it is running before any read; here it
    // is started before the first round, not by the first view a reader hands to it.
    quillmere::runtime_executor();
    int round = 0;
    for (auto _ : bench) {
        ++round;
        net::io_context io;
        auto work = net::make_work_guard(io);
        auto clock = std::make_shared<testing::ManualClock>();
        auto peer = std::make_shared<testing::InMemoryPeer>(io.get_executor());
        CockatriceConnectionState state;
        ServerSummary server;
        server.serverName = "Bench";
        server.transport = "tcp";
        server.compatible = true;
        auto [sender, receiver] = RequestQueue::make(request_queue_capacity);
        auto transport = std::make_unique<testing::InMemoryTransport>(io.get_executor(), peer, clock);
        auto control = start_session_task(std::move(transport), server, parts_of(state), std::move(receiver),
                                          SessionEnvironment{clock, std::make_shared<testing::TestRandom>()});
        state.session->handle = SessionHandle{std::move(sender), control};
        std::thread session_thread([&io] { io.run(); });

        // Join a room of 10,000 users.
        auto joined = net::co_spawn(io, request_join_room(state, 1), net::use_future);
        // Answer once the join command has gone out (checked on the session's thread).
        std::function<void()> answer_join = [&] {
            if (peer->sent().empty()) return net::post(io, answer_join);
            ServerMessage answer;
            auto& response = answer.response.emplace();
            response.cmd_id = 1;
            response.response_code = 1;
            auto& room = response.join_room.emplace().room_info.emplace();
            room.room_id = 1;
            for (int i = 0; i < room_users; ++i) room.user_list.push_back(user(i));
            peer->push(std::move(answer));
        };
        net::post(io, answer_join);
        joined.get();

        // A realistic status record: a server summary and a logged-in user.
        server.host = "cockatrice.example.org";
        server.serverVersion = "2.9.0";
        const AuthenticatedUser account{"bench-user", 3, true, "Bench", {"websocket"}};
        publish_status(state, phase::authenticated, std::nullopt, server, account);
        // The status floor's private copy, taken before the burst (the status record does not grow).
        const ConnectionStatus status_record = read_connection_status(state);

        std::atomic<bool> done{false};
        std::thread status_reader([&] {
            while (!done.load()) {
                status_us.push_back(time_us([&] { benchmark::DoNotOptimize(read_connection_status(state)); }));
                status_floor_us.push_back(time_us([&] {
                    ConnectionStatus copy = status_record;
                    benchmark::DoNotOptimize(copy);
                }));
            }
        });
        // Two live-room readers: one copies the room (the read), one writes the command's answer
        // straight from the published view; each alternates with its floor, which goes first in every
        // other pair. Which goes first in a round's first pair, the one that meets the round's fresh
        // session and memory and makes most of the slowest hundredth, swaps from round to round.
        // Every 16 pairs, untimed, the reader's private record is refreshed from the published view.
        auto alternate = [&](LiveRoomSnapshot& record, auto&& read, auto&& floor) {
            for (unsigned pair = 0; !done.load(); ++pair) {
                const bool odd = (pair + static_cast<unsigned>(round)) % 2 == 1;
                if (pair % 16 == 0) record = read_live_room(state);
                if (odd) {
                    floor();
                    read();
                } else {
                    read();
                    floor();
                }
            }
        };
        std::thread live_reader([&] {
            LiveRoomSnapshot room_record;
            alternate(
                room_record, [&] { live_us.push_back(time_us([&] { benchmark::DoNotOptimize(read_live_room(state)); })); },
                [&] {
                    live_floor_us.push_back(time_us([&] {
                        LiveRoomSnapshot copy = room_record;
                        benchmark::DoNotOptimize(copy);
                    }));
                });
        });
        std::thread answer_reader([&] {
            LiveRoomSnapshot room_record;
            alternate(
                room_record,
                [&] {
                    // As the command does: the view is let go of after the answer is written.
                    std::shared_ptr<const LiveRoomView> view;
                    answer_us.push_back(time_us([&] {
                        view = live_room_view(state);
                        benchmark::DoNotOptimize(quillmere::bridge::result_json(*view));
                    }));
                },
                [&] {
                    answer_floor_us.push_back(
                        time_us([&] { benchmark::DoNotOptimize(quillmere::bridge::result_json(room_record)); }));
                });
        });

        // The burst: each event is handed to the session and, on the session's thread, a fresh status
        // record is published with it. A join re-sorts the 10,000 names; the last event is a chat line.
        // Each handler queues the next behind the session's own work for its event, so events and status
        // writes interleave on that thread instead of arriving as one block.
        std::atomic<int> status_writes{0};
        std::function<void(int)> send_event = [&](int i) {
            ServerMessage event;
            event.room_event.emplace().room_id = 1;
            if (i % 5 == 0) {
                event.room_event->join_room.emplace().user_info = user(room_users + i);
            } else {
                auto& say = event.room_event->room_say.emplace();
                say.name = "user1";
                say.message = line_text(i);
            }
            peer->push(std::move(event));
            publish_status(state, phase::authenticated, std::nullopt, server, account);
            status_writes.fetch_add(1, std::memory_order_relaxed);
            if (i + 1 < burst_events) net::post(io, [&, i] { send_event(i + 1); });
        };
        const auto burst_start = Clock::now();
        net::post(io, [&] { send_event(0); });
        // Done when the session has applied every event: all joins are in and the last line is shown.
        const std::size_t users_after = room_users + (burst_events + 4) / 5;
        const std::string last_line = line_text(burst_events - 1);
        auto applied_all = [&] {
            const auto live = read_live_room(state);
            return live.session && live.session->users.size() == users_after && !live.messages.empty() &&
                   live.messages.back().message == last_line;
        };
        while (!applied_all()) std::this_thread::yield();
        const double burst_ms = std::chrono::duration<double, std::milli>(Clock::now() - burst_start).count();
        done = true;
        status_reader.join();
        live_reader.join();
        answer_reader.join();

        net::post(io, [&] { state.session->handle.reset(); });
        work.reset();
        session_thread.join();
        burst_ms_each.push_back(burst_ms);
        status_writes_all += status_writes.load();
    }
    {
        bench.counters["status_p50_us"] = percentile(status_us, 0.50);
        bench.counters["status_p99_us"] = percentile(status_us, 0.99);
        bench.counters["live_p50_us"] = percentile(live_us, 0.50);
        bench.counters["live_p99_us"] = percentile(live_us, 0.99);
        std::sort(burst_ms_each.begin(), burst_ms_each.end());
        bench.counters["burst_ms"] = burst_ms_each[burst_ms_each.size() / 2];
        std::printf(
            "%zu rounds, each a burst of %d room events (%d joins, %d chat lines) with %d status writes, applied in %.1f to "
            "%.1f ms (median %.1f ms); figures over all rounds\n",
            burst_ms_each.size(), burst_events, (burst_events + 4) / 5, burst_events - (burst_events + 4) / 5,
            status_writes_all / static_cast<int>(burst_ms_each.size()), burst_ms_each.front(), burst_ms_each.back(),
            burst_ms_each[burst_ms_each.size() / 2]);
        std::printf("status reads:    %7zu, p50 %8.2f us, p99 %8.2f us (goal p99 < 50 us)\n", status_us.size(),
                    percentile(status_us, 0.50), percentile(status_us, 0.99));
        std::printf("  floor (copy):  %7zu, p50 %8.2f us, p99 %8.2f us\n", status_floor_us.size(),
                    percentile(status_floor_us, 0.50), percentile(status_floor_us, 0.99));
        auto compare = [](const char* name, const char* floor_name, std::vector<double>& reads, std::vector<double>& floors) {
            const double p50 = percentile(reads, 0.50), p99 = percentile(reads, 0.99);
            const double floor_p50 = percentile(floors, 0.50), floor_p99 = percentile(floors, 0.99);
            std::printf("%-16s %7zu, p50 %8.1f us, p99 %8.1f us, max %.1f us\n", name, reads.size(), p50, p99,
                        reads.empty() ? 0.0 : *std::max_element(reads.begin(), reads.end()));
            std::printf("  %-14s %7zu, p50 %8.1f us, p99 %8.1f us; reads/floor p50 %.2fx, p99 %.2fx (goal p99 1.2x or less)\n",
                        floor_name, floors.size(), floor_p50, floor_p99, p50 / floor_p50, p99 / floor_p99);
        };
        compare("live-room reads:", "floor (copy):", live_us, live_floor_us);
        compare("live-room JSON:", "floor (write):", answer_us, answer_floor_us);
    }
}
BENCHMARK(StatusAndLiveRoomReadsDuringRoomBurst)->Iterations(rounds)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
