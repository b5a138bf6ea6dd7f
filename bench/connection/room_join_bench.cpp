// The cost of one user joining the published live room, by the size of the room: a room of 1,000
// users against a room of 100,000 (the most a room keeps). Each join is the whole room event as the
// session applies it: the user's record, the next view with the user in the list, and freeing the
// view before (no reader holds it). Before each timed join an untimed leave of a user picked at
// random keeps the room at its size, so every join is kept. The joins into the two rooms alternate,
// and which goes first swaps every round. Goal: a join into 100,000 users within 1.2x of a join into
// 1,000 at p50 and close to that at p99, the list shared piece by piece rather than copied.
//
// After the joins, in the same run, the least memory traffic any join pays: one leaf's worth of
// users (128) copied from a random place of a flat copy of the room into a new block, and that block
// freed, as a join copies the leaf it changes and frees the one before. Its ratio between the two
// sizes is what the room's size costs a join in memory alone, however the list is laid out.
//
// Last, a full room of 100,000 users as the server listed them (not in name order), which no join
// has sorted: beside the room of 1,000, newcomers join it (each refused, as the room is full, so it
// stays in the server's order), then users leave it (20,000 of them, down to 80,000 users, with no
// join between). Goal: each within 2x of the same event in the room of 1,000.
//
// Then a room in the server's order in which one name stands in every 14th place (a tenth of the
// full room, then the full room, where it stands 7,143 times): after that name's first leave, leaves
// of it again, each finding nobody, alternate with leaves of names never listed. Goal: a leave of a
// name already gone within 1.2x of a name never listed.
//
//   build-bench/bench/connection/room_join_bench

#include "cockatrice/connection/connection_state.hpp"
#include "cockatrice/connection/kept_text.hpp"
#include "cockatrice/connection/rooms.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace quillmere::cockatrice;
using namespace quillmere::cockatrice::connection;
using Clock = std::chrono::steady_clock;

constexpr std::int32_t room_id = 7;
constexpr int joins = 20'000;

// Keeps the compiler from dropping a copy nobody reads.
template <class T>
void benchmark_keep(T& value) {
    asm volatile("" : : "r"(&value) : "memory");
}

// Nearest rank over every sample.
double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(p * static_cast<double>(values.size()));
    return values[std::min(rank, values.size() - 1)];
}

// Two series of one run, each as p50 and p99, and the second's ratio to the first.
void print_pair(const std::string& first_label, const std::vector<double>& first_us, const std::string& second_label,
                const std::vector<double>& second_us, const std::string& ratio_label, const char* goal) {
    std::printf("    %-20s p50 %7.2f us  p99 %7.2f us\n", (first_label + ":").c_str(), percentile(first_us, 0.50),
                percentile(first_us, 0.99));
    std::printf("    %-20s p50 %7.2f us  p99 %7.2f us\n", (second_label + ":").c_str(), percentile(second_us, 0.50),
                percentile(second_us, 0.99));
    std::printf("    %s: p50 %5.2fx  p99 %5.2fx (%s)\n", ratio_label.c_str(),
                percentile(second_us, 0.50) / percentile(first_us, 0.50),
                percentile(second_us, 0.99) / percentile(first_us, 0.99), goal);
}

// The full room's figures beside the small room's, and their ratio against the goal.
void print_beside(std::size_t small_users, const std::vector<double>& small_us, const std::vector<double>& full_us) {
    char small_label[32];
    std::snprintf(small_label, sizeof small_label, "room of %6zu users", small_users);
    print_pair(small_label, small_us, "full room", full_us, "full vs " + std::to_string(small_users) + " users",
               "goal 2x or less");
}

RoomEvent join_event(const std::string& name) {
    RoomEvent event;
    event.room_id = room_id;
    auto& user = event.join_room.emplace().user_info.emplace();
    user.name = name;
    user.user_level = 1;
    user.country = "nz";
    return event;
}

RoomEvent leave_event(const std::string& name) {
    RoomEvent event;
    event.room_id = room_id;
    event.leave_room.emplace().name = name;
    return event;
}

// A joined room of `size` users and the names it holds.
struct Room {
    LiveRoomCell cell;
    std::vector<std::string> names;
    std::mt19937 random{42};
    int next_name = 0;
    std::vector<UserSummary> flat;  // the floor's copy of the room, made once

    // `server_order`: the room as the server listed it, untouched by any join. `repeated`, when given,
    // stands at every `size / copies`-th place of it.
    explicit Room(std::size_t size, bool server_order = false, const std::string& repeated = {}, std::size_t copies = 0) {
        RoomSession session;
        session.room.roomId = room_id;
        for (std::size_t i = 0; i < size; ++i) {
            names.push_back(copies && i % (size / copies) == 0 ? repeated : name(next_name++));
            session.users.push_back(UserSummary{names.back(), 1, false, "nz"});
        }
        set_live_room(cell, std::move(session));
        if (server_order) return;
        // The first join sorts the server's order, once; every later one inserts in place.
        leave_one();
        join_one();
    }

    static std::string name(int i) { return "player" + std::to_string(i * 7919 % 1'000'003); }

    // Microseconds of one leave of a user picked at random.
    double leave_one() {
        const std::size_t at = std::uniform_int_distribution<std::size_t>(0, names.size() - 1)(random);
        const auto event = leave_event(names[at]);
        const auto start = Clock::now();
        apply_room_event(cell, event);
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        names[at] = names.back();
        names.pop_back();
        return us;
    }

    // Microseconds of one leaf's worth of users copied from a random place of the room, and freed.
    double floor_one() {
        if (flat.size() != names.size()) {
            flat.clear();
            for (const auto& name : names) flat.push_back(UserSummary{name, 1, false, "nz"});
        }
        const std::size_t width = std::min(UserList::leaf_width, flat.size());
        const std::size_t at = std::uniform_int_distribution<std::size_t>(0, flat.size() - width)(random);
        const auto start = Clock::now();
        {
            std::vector<UserSummary> piece(flat.begin() + static_cast<std::ptrdiff_t>(at),
                                           flat.begin() + static_cast<std::ptrdiff_t>(at + width));
            benchmark_keep(piece);
        }
        return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    }

    // Microseconds of one join of a new user.
    double join_one() {
        names.push_back(name(next_name++));
        const auto event = join_event(names.back());
        const std::size_t before = users();
        const auto start = Clock::now();
        apply_room_event(cell, event);
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        if (users() == before) names.pop_back();  // refused: the room is full
        return us;
    }

    std::size_t users() const { return cell.view()->session->users.size(); }
};

}  // namespace

int main() {
    // The program applies room events with other threads running, so shared pointers count
    // atomically; a process that never started a thread would count them with plain adds.
    std::thread([] {}).join();

    Room small(1'000), large(max_room_users);
    std::vector<double> small_us, large_us, small_floor_us, large_floor_us;
    // One sample of each room, the small one first in every other round.
    const auto both = [&](int i, auto&& sample, std::vector<double>& small_samples, std::vector<double>& large_samples) {
        if (i % 2) {
            small_samples.push_back(sample(small));
            large_samples.push_back(sample(large));
        } else {
            large_samples.push_back(sample(large));
            small_samples.push_back(sample(small));
        }
    };
    for (int i = 0; i < joins; ++i) {
        small.leave_one();
        large.leave_one();
        both(
            i, [](Room& room) { return room.join_one(); }, small_us, large_us);
    }
    // The floor after the joins, so that its flat copies take no cache from them.
    for (int i = 0; i < joins; ++i)
        both(
            i, [](Room& room) { return room.floor_one(); }, small_floor_us, large_floor_us);
    const auto users = [](const Room& room) { return room.users(); };
    std::printf("one user joining a room, us a join, p50 and p99 over %d joins a room, the rooms alternating\n", joins);
    std::printf("  room of %6zu users: p50 %7.2f us  p99 %7.2f us\n", users(small), percentile(small_us, 0.50),
                percentile(small_us, 0.99));
    std::printf("  room of %6zu users: p50 %7.2f us  p99 %7.2f us\n", users(large), percentile(large_us, 0.50),
                percentile(large_us, 0.99));
    std::printf("  %zu vs %zu users: p50 %5.2fx  p99 %5.2fx (goal p50 1.2x or less)\n", users(large), users(small),
                percentile(large_us, 0.50) / percentile(small_us, 0.50), percentile(large_us, 0.99) / percentile(small_us, 0.99));
    std::printf("floor: %zu users copied from a random place of a flat copy of the room and freed, us\n", UserList::leaf_width);
    std::printf("  room of %6zu users: p50 %7.2f us  p99 %7.2f us\n", users(small), percentile(small_floor_us, 0.50),
                percentile(small_floor_us, 0.99));
    std::printf("  room of %6zu users: p50 %7.2f us  p99 %7.2f us\n", users(large), percentile(large_floor_us, 0.50),
                percentile(large_floor_us, 0.99));
    std::printf("  %zu vs %zu users: p50 %5.2fx  p99 %5.2fx (the room's size in memory alone)\n", users(large), users(small),
                percentile(large_floor_us, 0.50) / percentile(small_floor_us, 0.50),
                percentile(large_floor_us, 0.99) / percentile(small_floor_us, 0.99));
    std::printf("  join over floor: %zu users %5.2fx, %zu users %5.2fx at p50\n", users(small),
                percentile(small_us, 0.50) / percentile(small_floor_us, 0.50), users(large),
                percentile(large_us, 0.50) / percentile(large_floor_us, 0.50));

    // A full room in the server's order beside the room of 1,000: newcomers joining (refused), then
    // users leaving; the room of 1,000 is kept at its size by an untimed leave or join beside each.
    Room full(max_room_users, true);
    const std::size_t full_at_start = users(full);
    std::vector<double> small_joins, full_joins, small_leaves, full_leaves;
    const auto pair = [](int i, auto&& small_sample, auto&& full_sample) {
        if (i % 2) {
            small_sample();
            full_sample();
        } else {
            full_sample();
            small_sample();
        }
    };
    for (int i = 0; i < joins; ++i) {
        small.leave_one();
        pair(
            i, [&] { small_joins.push_back(small.join_one()); }, [&] { full_joins.push_back(full.join_one()); });
    }
    const std::size_t full_after_joins = users(full);
    for (int i = 0; i < joins; ++i) {
        pair(
            i, [&] { small_leaves.push_back(small.leave_one()); }, [&] { full_leaves.push_back(full.leave_one()); });
        small.join_one();
    }
    std::printf("a full room in the server's order, never sorted by a join, beside a room of %zu users, us an event\n",
                users(small));
    std::printf("  joins, %d a room (each refused by the full room, %zu users before and %zu after)\n", joins, full_at_start,
                full_after_joins);
    print_beside(users(small), small_joins, full_joins);
    std::printf("  leaves, %d a room (the full room from %zu users down to %zu, no join between)\n", joins, full_after_joins,
                users(full));
    print_beside(users(small), small_leaves, full_leaves);

    // A name the server listed thousands of times leaves the room once (one pass over it), then its
    // leave comes again and again; beside each, a leave of a name never listed. Both find nobody. A
    // tenth of the full room first, then the full room, so the growth shows.
    const std::string repeated = "twin";
    for (const std::size_t room_users : {max_room_users / 10, max_room_users}) {
        const std::size_t copies = room_users * 7 / 100;
        Room twins(room_users, true, repeated, copies);
        const std::size_t twins_at_start = users(twins);
        const auto listed = static_cast<std::size_t>(std::count(twins.names.begin(), twins.names.end(), repeated));
        const auto first_start = Clock::now();
        apply_room_event(twins.cell, leave_event(repeated));
        const double first_us = std::chrono::duration<double, std::micro>(Clock::now() - first_start).count();
        std::vector<double> never_listed, gone;
        const auto leave_us = [&](const RoomEvent& event) {
            const auto start = Clock::now();
            apply_room_event(twins.cell, event);
            return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        };
        const RoomEvent gone_leave = leave_event(repeated);
        for (int i = 0; i < joins; ++i) {
            const RoomEvent stranger = leave_event("stranger" + std::to_string(i));
            pair(
                i, [&] { never_listed.push_back(leave_us(stranger)); }, [&] { gone.push_back(leave_us(gone_leave)); });
        }
        std::printf("a name listed %zu times in a room in the server's order (%zu users), gone after its first leave\n", listed,
                    twins_at_start);
        std::printf("  (%.2f us, %zu users left), then leaving again, beside a name never listed, %d each, alternating\n",
                    first_us, users(twins), joins);
        print_pair("never listed", never_listed, "already gone", gone, "gone vs never listed", "goal 1.2x or less");
    }
}
