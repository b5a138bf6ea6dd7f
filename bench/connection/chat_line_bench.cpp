// The cost of one chat line in the published live room, by the size of the lines: a joined room whose
// chat is full (200 lines kept) takes one more line, which drops the oldest, publishes the next view
// and frees the one before (no reader holds it). Lines of 40 bytes and of 64 KiB, and a 40-byte line
// into a chat of 64 KiB lines. Beside each, the same lines applied in place to a private record (no
// view, no publishing): the floor, which pays for the line's own bytes (copied once from the decoded
// message) and for freeing the line it drops, but for none of the kept lines. Goal: published within
// 2x of the floor at either size, so the kept lines cost a line nothing whatever their size.
//
//   build-bench/bench/connection/chat_line_bench

#include "cockatrice/connection/connection_state.hpp"
#include "cockatrice/connection/rooms.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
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

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Microseconds a line, the median over the batches, of `apply` over lines of `line_bytes` after the
// chat was filled with lines of `held_bytes`.
template <class Apply>
double per_line(std::size_t held_bytes, std::size_t line_bytes, Apply apply) {
    std::vector<RoomEvent> events;
    for (int i = 0; i < lines_a_batch; ++i) events.push_back(say(line_bytes, i));
    std::vector<double> batch_us;
    for (int b = 0; b < batches; ++b) {
        // Each batch starts from a chat full of lines of the held size again.
        for (int i = 0; i < static_cast<int>(max_chat_entries); ++i) apply(say(held_bytes, i));
        const auto start = Clock::now();
        for (const RoomEvent& event : events) apply(event);
        batch_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() / lines_a_batch);
    }
    return median(batch_us);
}

double published(std::size_t held_bytes, std::size_t line_bytes) {
    LiveRoomCell live;
    set_live_room(live, room());
    return per_line(held_bytes, line_bytes, [&](const RoomEvent& event) { apply_room_event(live, event); });
}

double in_place(std::size_t held_bytes, std::size_t line_bytes) {
    LiveRoomSnapshot live;
    live.session = room();
    return per_line(held_bytes, line_bytes, [&](const RoomEvent& event) { apply_room_event(live, event); });
}

}  // namespace

int main() {
    std::printf("one chat line into a full chat (%zu lines kept), us a line, median of %d batches of %d lines\n",
                max_chat_entries, batches, lines_a_batch);
    struct Case {
        const char* name;
        std::size_t held, line;
    };
    const Case cases[] = {
        {"40 B lines", 40, 40},
        {"64 KiB lines", 64 * 1024, 64 * 1024},
        {"40 B line, chat of 64 KiB lines", 64 * 1024, 40},
    };
    for (const Case& c : cases) {
        const double view = published(c.held, c.line);
        const double floor = in_place(c.held, c.line);
        std::printf("  %-32s published %8.2f us   in place %8.2f us   published vs in place %5.2fx (goal 2x or less)\n", c.name,
                    view, floor, view / floor);
    }
    return 0;
}
