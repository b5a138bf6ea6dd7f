// The cost of one chat line in the published live room, by the size of the lines: a joined room whose
// chat is full (200 lines kept) takes one more line, which drops the oldest, publishes the next view
// and frees the one before (no reader holds it). Lines of 40 bytes and of 64 KiB, and a 40-byte line
// into a chat of 64 KiB lines. Beside each, the same lines applied in place to a private record (no
// view, no publishing): the floor, which pays for the line's own bytes (copied once from the decoded
// message) and for freeing the line it drops, but for none of the kept lines. Goal: published within
// 2x of the floor at either size, so the kept lines cost a line nothing whatever their size. A line
// longer than the chat keeps (8 KiB) is kept clipped, so a 64 KiB line keeps its first 8 KiB.
//
// Every line is timed on its own, published and in place alternating line by line (which goes first
// swaps every line), and the figures are p50 and p99 over all lines of a case.
//
//   build-bench/bench/connection/chat_line_bench

#include "cockatrice/connection/connection_state.hpp"
#include "cockatrice/connection/rooms.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace quillmere::cockatrice;
using namespace quillmere::cockatrice::connection;
using Clock = std::chrono::steady_clock;

constexpr std::int32_t room_id = 7;
// A batch replaces every line the chat held, so each line of it drops one of the held size.
constexpr int lines_a_batch = static_cast<int>(max_chat_entries);
constexpr int batches = 25;

RoomEvent say(std::size_t bytes, int i) {
    RoomEvent event;
    event.room_id = room_id;
    auto& line = event.room_say.emplace();
    line.name = "user" + std::to_string(i % 20);
    std::string text = "line " + std::to_string(i) + " ";
    text.resize(bytes, 'x');
    line.message = text;
    return event;
}

RoomSession room() {
    RoomSession session;
    session.room.roomId = room_id;
    session.room.name = "Main room";
    return session;
}

// Nearest rank over every sample.
double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(p * static_cast<double>(values.size()));
    return values[std::min(rank, values.size() - 1)];
}

template <class Apply>
double timed_us(Apply&& apply) {
    const auto start = Clock::now();
    apply();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

struct Samples {
    std::vector<double> published, in_place;
};

// Microseconds of each line of `line_bytes`, into a chat refilled with lines of `held_bytes` before
// every batch.
Samples per_line(std::size_t held_bytes, std::size_t line_bytes) {
    std::vector<RoomEvent> held, lines;
    for (int i = 0; i < lines_a_batch; ++i) {
        held.push_back(say(held_bytes, i));
        lines.push_back(say(line_bytes, i));
    }
    LiveRoomCell published;
    set_live_room(published, room());
    LiveRoomSnapshot in_place;
    in_place.session = room();

    Samples samples;
    samples.published.reserve(batches * lines_a_batch);
    samples.in_place.reserve(batches * lines_a_batch);
    for (int b = 0; b < batches; ++b) {
        for (const RoomEvent& event : held) {
            apply_room_event(published, event);
            apply_room_event(in_place, event);
        }
        for (int i = 0; i < lines_a_batch; ++i) {
            const RoomEvent& event = lines[static_cast<std::size_t>(i)];
            const auto time_published = [&] {
                samples.published.push_back(timed_us([&] { apply_room_event(published, event); }));
            };
            const auto time_in_place = [&] { samples.in_place.push_back(timed_us([&] { apply_room_event(in_place, event); })); };
            if ((b + i) % 2 == 0) {
                time_published();
                time_in_place();
            } else {
                time_in_place();
                time_published();
            }
        }
    }
    return samples;
}

}  // namespace

int main() {
    // The program applies room events with other threads running, so its shared pointers count
    // atomically; a process that never started a thread counts them with plain adds (libstdc++).
    std::thread([] {}).join();

    const int lines = batches * lines_a_batch;
    std::vector<double> clock_pairs;
    for (int i = 0; i < lines; ++i) clock_pairs.push_back(timed_us([] {}));
    std::printf(
        "one chat line into a full chat (%zu lines kept), us a line, p50 and p99 over %d lines a case "
        "(%d batches of %d), published and in place alternating line by line\n",
        max_chat_entries, lines, batches, lines_a_batch);
    std::printf("  clock read around nothing: p50 %.3f us, p99 %.3f us (included in every figure)\n",
                percentile(clock_pairs, 0.50), percentile(clock_pairs, 0.99));
    struct Case {
        const char* name;
        std::size_t held, line;
    };
    const Case cases[] = {
        {"40 B lines", 40, 40},
        {"64 KiB lines", 64 * 1024, 64 * 1024},
        {"40 B line, chat of 64 KiB lines", 64 * 1024, 40},
    };
    double first_p50 = 0, first_floor_p50 = 0;  // the 40 B case's
    for (const Case& c : cases) {
        const Samples s = per_line(c.held, c.line);
        const double view50 = percentile(s.published, 0.50), view99 = percentile(s.published, 0.99);
        const double floor50 = percentile(s.in_place, 0.50), floor99 = percentile(s.in_place, 0.99);
        if (first_p50 == 0) {
            first_p50 = view50;
            first_floor_p50 = floor50;
        }
        std::printf("  %s\n", c.name);
        std::printf("    published p50 %8.2f us  p99 %8.2f us    in place p50 %8.2f us  p99 %8.2f us\n", view50, view99, floor50,
                    floor99);
        std::printf("    published vs in place: p50 %6.2fx  p99 %6.2fx (goal 2x or less)\n", view50 / floor50, view99 / floor99);
        std::printf("    p50 vs the 40 B case's: published %6.2fx (goal 2x or less), in place %6.2fx\n", view50 / first_p50,
                    floor50 / first_floor_p50);
    }
    return 0;
}
