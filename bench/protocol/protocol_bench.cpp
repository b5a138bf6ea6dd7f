// Decode throughput and peak memory of our ServerMessage decoder against libprotobuf's generated
// parser on the same bytes, and the frame splitter fed in socket-sized pieces.
//
// Peak memory is measured by counting every allocation of the process (global operator new), so
// both decoders are measured the same way; it is reported per run as peak_bytes and as a multiple
// of the input (peak_x_frame).

#include "cockatrice/protocol/codec.hpp"
#include "cockatrice/protocol/frame.hpp"

#include "server_message.pb.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

std::atomic<std::size_t> live_bytes{0};
std::atomic<std::size_t> peak_bytes{0};

void note_alloc(void* p)
{
    if (!p) return;
    auto const now = live_bytes.fetch_add(malloc_usable_size(p), std::memory_order_relaxed) + malloc_usable_size(p);
    auto peak = peak_bytes.load(std::memory_order_relaxed);
    while (now > peak && !peak_bytes.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

}  // namespace

void* operator new(std::size_t n)
{
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    note_alloc(p);
    return p;
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept
{
    if (!p) return;
    live_bytes.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
    std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace {

using namespace quillmere::cockatrice;
using Bytes = std::vector<std::uint8_t>;

Bytes varint(std::uint64_t v)
{
    Bytes out;
    while (v >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

Bytes ld(std::uint32_t field, const Bytes& content)
{
    Bytes out = varint((std::uint64_t{field} << 3) | 2);
    auto const n = varint(content.size());
    out.insert(out.end(), n.begin(), n.end());
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

/// `unit` repeated until the wrapped frame is as close to 16 MiB as it gets without passing it.
Bytes fill(const Bytes& unit, std::size_t wrapper_overhead)
{
    std::size_t const budget = max_incoming_frame - wrapper_overhead;
    Bytes out;
    out.reserve(budget);
    while (out.size() + unit.size() <= budget) out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

// The hostile shapes: millions of the smallest entries each list of the protocol allows.
Bytes hostile(int shape)
{
    switch (shape) {
    case 0:  // empty rooms in a room list
        return ld(3, ld(1004, fill({0x0A, 0x00}, 16)));
    case 1:  // empty users in one room
        return ld(3, ld(1004, ld(1, fill({0x42, 0x00}, 24))));
    case 2:  // empty games in a game list
        return ld(5, ld(1003, fill({0x0A, 0x00}, 16)));
    case 3:  // games holding an empty creator
        return ld(5, ld(1003, fill({0x0A, 0x02, 0x42, 0x00}, 16)));
    case 4:  // empty game types in one room
        return ld(3, ld(1004, ld(1, fill({0x4A, 0x00}, 24))));
    case 5:  // empty strings: missing features of a login answer
        return ld(2, ld(1005, fill({0x32, 0x00}, 16)));
    default:  // one long packed run of game types
        return ld(5, ld(1003, ld(1, ld(7, fill({0x00}, 32)))));
    }
}
const char* const shape_names[] = {"empty_rooms", "users", "games", "games_empty_creator", "game_types", "empty_strings", "packed_run"};

// A realistic room list: rooms with their games (with creators) and users, about 2 MiB.
Bytes room_list()
{
    ServerMessage m;
    auto& rooms = m.session_event.emplace().list_rooms.emplace().room_list;
    for (int r = 0; r < 24; ++r) {
        auto& room = rooms.emplace_back();
        room.room_id = r;
        room.name = "Room " + std::to_string(r);
        room.description = "Casual games, all formats welcome. Be nice.";
        room.game_count = 60;
        room.player_count = 180;
        room.auto_join = r == 0;
        room.permission_level = "none";
        for (int t = 0; t < 8; ++t) {
            auto& type = room.game_type_list.emplace_back();
            type.game_type_id = t;
            type.description = "Format " + std::to_string(t);
        }
        for (int g = 0; g < 60; ++g) {
            auto& game = room.game_list.emplace_back();
            game.server_id = 0;
            game.room_id = r;
            game.game_id = r * 1000 + g;
            game.description = "Commander pod " + std::to_string(g) + ", no proxies";
            game.with_password = g % 5 == 0;
            game.max_players = 4;
            game.game_types = {g % 8};
            auto& creator = game.creator_info.emplace();
            creator.name = "player_" + std::to_string(g);
            creator.user_level = 3;
            creator.country = "de";
            creator.privilege_level = "NONE";
            game.spectators_allowed = true;
            game.player_count = 2;
            game.started = false;
            game.start_time = 1'700'000'000u + static_cast<std::uint32_t>(g);
        }
        for (int u = 0; u < 180; ++u) {
            auto& user = room.user_list.emplace_back();
            user.name = "user_" + std::to_string(r) + "_" + std::to_string(u);
            user.user_level = 1;
            user.country = "nl";
            user.id = u;
            user.session_id = 1'000'000u + static_cast<std::uint64_t>(u);
            user.accountage_secs = 86'400u * static_cast<std::uint64_t>(u);
            user.privilege_level = "NONE";
        }
    }
    return encode_server_message(m);
}

struct Measure {
    std::size_t baseline;
    Measure() : baseline(live_bytes.load())
    {
        peak_bytes.store(baseline);
    }
    std::size_t peak() const { return peak_bytes.load() - baseline; }
};

void report(benchmark::State& state, std::size_t frame, std::size_t peak)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame));
    state.counters["peak_bytes"] = static_cast<double>(peak);
    state.counters["peak_x_frame"] = static_cast<double>(peak) / static_cast<double>(frame);
}

void BM_RoomListOurs(benchmark::State& state)
{
    static Bytes const bytes = room_list();
    std::size_t peak = 0;
    for (auto _ : state) {
        Measure m;
        auto message = decode_server_message(bytes);
        if (!message) state.SkipWithError("decode failed");
        peak = m.peak();
        benchmark::DoNotOptimize(message);
    }
    report(state, bytes.size(), peak);
}

void BM_RoomListLibprotobuf(benchmark::State& state)
{
    static Bytes const bytes = room_list();
    std::size_t peak = 0;
    for (auto _ : state) {
        Measure m;
        qm_oracle::ServerMessage message;
        if (!message.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) state.SkipWithError("parse failed");
        peak = m.peak();
        benchmark::DoNotOptimize(message);
    }
    report(state, bytes.size(), peak);
}

void BM_HostileOurs(benchmark::State& state)
{
    auto const bytes = hostile(static_cast<int>(state.range(0)));
    state.SetLabel(shape_names[state.range(0)]);
    std::size_t peak = 0;
    for (auto _ : state) {
        Measure m;
        {
            auto message = decode_server_message(bytes);
            if (!message) state.SkipWithError(message.error().text().c_str());
            peak = m.peak();
        }
    }
    report(state, bytes.size(), peak);
}

void BM_HostileLibprotobuf(benchmark::State& state)
{
    auto const bytes = hostile(static_cast<int>(state.range(0)));
    state.SetLabel(shape_names[state.range(0)]);
    std::size_t peak = 0;
    for (auto _ : state) {
        Measure m;
        {
            qm_oracle::ServerMessage message;
            if (!message.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) state.SkipWithError("parse failed");
            peak = m.peak();
        }
    }
    report(state, bytes.size(), peak);
}

void BM_FrameSplit8KiB(benchmark::State& state)
{
    Bytes payload(max_incoming_frame, 0x5A);
    auto const frame = *encode_frame(payload);
    Bytes().swap(payload);
    std::size_t peak = 0;
    for (auto _ : state) {
        Measure m;
        FrameDecoder decoder;
        std::size_t got = 0;
        for (std::size_t at = 0; at < frame.size(); at += 8192) {
            auto out = decoder.decode_frames(std::span(frame).subspan(at, std::min<std::size_t>(8192, frame.size() - at)));
            if (!out) state.SkipWithError("frame refused");
            got += out->size();
        }
        if (got != 1) state.SkipWithError("frame lost");
        peak = m.peak();
    }
    report(state, frame.size(), peak);
}

}  // namespace

BENCHMARK(BM_RoomListOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoomListLibprotobuf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostileOurs)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_HostileLibprotobuf)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FrameSplit8KiB)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
