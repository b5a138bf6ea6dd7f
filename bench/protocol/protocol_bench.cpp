// Decode speed and peak memory of our ServerMessage decoder against libprotobuf's generated parser
// on the same bytes, and the frame splitter fed in socket-sized pieces.
//
// Speed, side by side: a realistic 2 MiB room list and a live room's stream of 100,000 small
// messages, each decoded by both parsers in alternating order, round after round; the figures are
// p50 and p99 over all rounds (room list) or over all messages (stream), and the ratio of
// libprotobuf's median time to ours (above 1: ours is faster). Both sides build with -O3, both
// check strings for UTF-8, and both produce a new message for every decode (and free it inside
// the timed span).
//
// A process's heap, stack and code land at different addresses on every start, and the machine's
// cores differ in load, so one process's ratio says little about the next one's. --processes=N
// starts the speed comparison N times as fresh processes (alternating which parser goes first)
// and prints the spread of both ratios across them.
//
// Peak memory of the hostile shapes (millions of the smallest entries a list allows, 16 MiB
// frames) is measured by counting every allocation of the process (global operator new), so both
// decoders are measured the same way; it is reported per run as peak_bytes and as a multiple of the
// input (peak_x_frame).

#include "cockatrice/protocol/codec.hpp"
#include "cockatrice/protocol/frame.hpp"

#include "server_message.pb.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Signed: blocks allocated before tracking starts may be freed while it runs.
std::atomic<std::int64_t> live_bytes{0};
std::atomic<std::int64_t> peak_bytes{0};
// Off during the speed comparisons: counting costs both sides time in proportion to how often
// they allocate, which is not what those figures are about.
bool tracking = false;

void note_alloc(void* p) {
    if (!p || !tracking) return;
    auto const size = static_cast<std::int64_t>(malloc_usable_size(p));
    auto const now = live_bytes.fetch_add(size, std::memory_order_relaxed) + size;
    auto peak = peak_bytes.load(std::memory_order_relaxed);
    while (now > peak && !peak_bytes.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {}
}

}  // namespace

void* operator new(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    note_alloc(p);
    return p;
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept {
    if (!p) return;
    if (tracking) live_bytes.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace {

using namespace quillmere::cockatrice;
using Bytes = std::vector<std::uint8_t>;

Bytes varint(std::uint64_t v) {
    Bytes out;
    while (v >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

Bytes ld(std::uint32_t field, const Bytes& content) {
    Bytes out = varint((std::uint64_t{field} << 3) | 2);
    auto const n = varint(content.size());
    out.insert(out.end(), n.begin(), n.end());
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

/// `unit` repeated until the wrapped frame is as close to 16 MiB as it gets without passing it.
Bytes fill(const Bytes& unit, std::size_t wrapper_overhead) {
    std::size_t const budget = max_incoming_frame - wrapper_overhead;
    Bytes out;
    out.reserve(budget);
    while (out.size() + unit.size() <= budget) out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

// The hostile shapes: millions of the smallest entries each list of the protocol allows.
Bytes hostile(int shape) {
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
    case 6:  // one long packed run of game types
        return ld(5, ld(1003, ld(1, ld(7, fill({0x00}, 32)))));
    default: {  // empty rooms in many room-list events of 128 rooms each, merged into one list
        Bytes run;
        for (int i = 0; i < 128; ++i) run.insert(run.end(), {0x0A, 0x00});
        return fill(ld(3, ld(1004, run)), 0);
    }
    }
}
constexpr int shape_count = 8;
const char* const shape_names[] = {"empty_rooms", "users",         "games",      "games_empty_creator",
                                   "game_types",  "empty_strings", "packed_run", "rooms_in_runs"};

// ---- Realistic traffic ---------------------------------------------------------------------------

std::mt19937 rng(20261214);  // fixed: every run measures the same bytes

int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
bool chance(int percent) { return pick(1, 100) <= percent; }
template <class T, std::size_t N>
const T& one_of(const T (&items)[N]) {
    return items[static_cast<std::size_t>(pick(0, static_cast<int>(N) - 1))];
}

const char* const room_names[] = {"Lobby",
                                  "Deutsch – Gelegenheitsspiele",
                                  "日本語ルーム",
                                  "Русская комната",
                                  "Español — torneos",
                                  "Français : débutants bienvenus",
                                  "中文房间",
                                  "한국어 방",
                                  "Competitive",
                                  "Commander / EDH",
                                  "Português (Brasil)",
                                  "Polski pokój"};
const char* const room_descriptions[] = {
    "Casual games, all formats welcome. Be nice and have fun!",
    "Hier spielen wir entspannt – Anfänger willkommen, bitte freundlich bleiben.",
    "初心者歓迎のカジュアル部屋です。マナーを守って楽しく遊びましょう。",
    "Комната для обычных игр. Уважайте соперников и не задерживайте ход.",
    "Partidas competitivas cada viernes; inscripción en el foro.",
    "欢迎新手，文明游戏，禁止刷屏。",
    "Competitive play only: tournament rules, no take-backs, judges on call.",
};
const char* const game_descriptions[] = {
    "EDH 75% no infinites",
    "Modern – bring your best",
    "カジュアル統率者戦",
    "Pauper league practice",
    "cEDH, fast mana ok",
    "Anfänger-Runde, bitte erklären",
    "Commander pod, proxies fine",
    "Legacy 1v1",
    "Стандарт, без прокси",
    "Draft leftovers, chill",
    "Vintage cube – 3 rounds",
    "新手局 欢迎",
    "",
    "Pioneer BO3",
    "Oathbreaker ⚔ casual",
    "Brawl with friends — join!",
    "Turnier-Vorbereitung: Modern, BO3, bitte pünktlich",
    "Precon battles only, no upgrades – new players welcome",
    "Дружеская игра, новички приветствуются",
};
const char* const user_names[] = {"Mirko",    "sakura_07", "Дмитрий",    "josé.luis", "Zoë",  "PlaneswalkerPete",
                                  "김민준",   "lena-b",    "xX_Tron_Xx", "Amélie",    "王伟", "TomTheTinkerer",
                                  "ökobauer", "Ngozi"};
const char* const countries[] = {"de", "jp", "ru", "es", "fr", "cn", "kr", "us", "br", "pl", "gb", "nl", "ng", ""};
const char* const type_names[] = {"Standard", "Modern",  "Legacy",       "Vintage",   "Commander",   "Pauper",
                                  "Pioneer",  "Limited", "スタンダード", "Свободный", "Oathbreaker", "Brawl"};

ServerInfoUser user_record(int id) {
    ServerInfoUser user;
    user.name = std::string(one_of(user_names)) + std::to_string(id % 1000);
    user.user_level = static_cast<std::uint32_t>(chance(20) ? 3 : 1);
    if (chance(85)) user.country = one_of(countries);
    if (chance(25)) user.real_name = one_of(user_names);
    user.id = id;
    user.privilege_level = chance(5) ? "VIP" : "NONE";
    return user;
}

ServerInfoGame game_record(int room, int id, int types) {
    ServerInfoGame game;
    game.server_id = 0;
    game.room_id = room;
    game.game_id = id;
    game.description = one_of(game_descriptions);
    game.with_password = chance(15);
    game.max_players = static_cast<std::uint32_t>(pick(2, 4));
    game.game_types.push_back(pick(0, types - 1));
    if (chance(20)) game.game_types.push_back(pick(0, types - 1));
    game.creator_info = user_record(100'000 + pick(0, 50'000));
    game.only_buddies = chance(3);
    game.only_registered = chance(30);
    game.spectators_allowed = chance(70);
    game.spectators_need_password = chance(10);
    game.spectators_can_chat = chance(60);
    game.spectators_omniscient = chance(20);
    game.share_decklists_on_load = chance(10);
    game.player_count = static_cast<std::uint32_t>(pick(1, 4));
    game.spectators_count = static_cast<std::uint32_t>(chance(70) ? 0 : pick(1, 6));
    game.started = chance(55);
    game.start_time = 1'765'000'000u + static_cast<std::uint32_t>(pick(0, 86'400));
    return game;
}

/// The room list a busy server sends: 24 rooms with multilingual names and descriptions, about
/// 17,000 games each with its creator, about 200 game types; about 2 MiB.
Bytes realistic_room_list() {
    ServerMessage m;
    m.message_type = 1;
    auto& rooms = m.session_event.emplace().list_rooms.emplace().room_list;
    for (int r = 0; r < 24; ++r) {
        auto& room = rooms.emplace_back();
        room.room_id = r;
        room.name = one_of(room_names);
        room.description = one_of(room_descriptions);
        int const games = r < 4 ? 1800 : pick(250, 650);
        int const types = pick(6, 11);
        room.game_count = static_cast<std::uint32_t>(games);
        room.player_count = static_cast<std::uint32_t>(games * 3);
        room.auto_join = r == 0;
        room.permission_level = "none";
        room.privilege_level = "NONE";
        for (int t = 0; t < types; ++t) {
            auto& type = room.game_type_list.emplace_back();
            type.game_type_id = t;
            type.description = type_names[t];
        }
        for (int g = 0; g < games; ++g) room.game_list.push_back(game_record(r, r * 10'000 + g, types));
    }
    return encode_server_message(m);
}

/// What a live room sends: chat lines, users joining and leaving, games created or changed, and
/// short answers to the user's own commands.
std::vector<Bytes> live_room_stream(std::size_t count) {
    const char* const lines[] = {
        "gg",
        "anyone up for a game of commander?",
        "ありがとうございました！",
        "кто-нибудь играет модерн?",
        "brb",
        "¿alguien para una partida rápida?",
        "Has anyone seen the new spoilers? The mythic looks absolutely busted in pauper cube",
        "lol",
        "好的，我来了",
        "Bitte wartet kurz, ich baue noch mein Deck um.",
        "join 'EDH 75%' pls",
        "wp!",
    };
    std::vector<Bytes> stream;
    stream.reserve(count);
    std::uint64_t cmd = 1000;
    for (std::size_t i = 0; i < count; ++i) {
        ServerMessage m;
        int const kind = pick(1, 100);
        if (kind <= 60) {  // chat
            auto& event = m.room_event.emplace();
            event.room_id = 3;
            auto& say = event.room_say.emplace();
            say.name = one_of(user_names);
            say.message = one_of(lines);
            say.message_type = 0;
            say.time_of = 1'765'000'000'000ull + i * 713;
        } else if (kind <= 70) {  // a user joins
            auto& event = m.room_event.emplace();
            event.room_id = 3;
            event.join_room.emplace().user_info = user_record(pick(1, 90'000));
        } else if (kind <= 80) {  // a user leaves
            auto& event = m.room_event.emplace();
            event.room_id = 3;
            event.leave_room.emplace().name = one_of(user_names);
        } else if (kind <= 90) {  // a game created or changed
            auto& event = m.room_event.emplace();
            event.room_id = 3;
            event.list_games.emplace().game_list.push_back(game_record(3, pick(1, 90'000), 8));
        } else {  // the answer to one of the user's commands
            m.message_type = 0;
            auto& response = m.response.emplace();
            response.cmd_id = ++cmd;
            response.response_code = chance(90) ? 1 : 2;
        }
        stream.push_back(encode_server_message(m));
    }
    return stream;
}

using Clock = std::chrono::steady_clock;

double ns_since(Clock::time_point start) { return std::chrono::duration<double, std::nano>(Clock::now() - start).count(); }

double percentile(std::vector<double> values, double p) {
    auto const at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at];
}

void print_side(const char* who, const std::vector<double>& ns, double bytes_per_op, const char* unit, double scale) {
    double const p50 = percentile(ns, 0.50), p99 = percentile(ns, 0.99);
    std::printf("  %-12s p50 %10.2f %s  p99 %10.2f %s  %8.1f MB/s at p50\n", who, p50 / scale, unit, p99 / scale, unit,
                bytes_per_op / p50 * 1e3);
}

bool decode_ours(const Bytes& bytes) {
    auto message = decode_server_message(bytes);
    benchmark::DoNotOptimize(message);
    return message.has_value();
}

bool decode_libprotobuf(const Bytes& bytes) {
    qm_oracle::ServerMessage message;
    bool const ok = message.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()));
    benchmark::DoNotOptimize(message);
    return ok;
}

// Which parser goes first in the first round (they alternate after it): 0 ours, 1 libprotobuf.
int first_side = 0;
// Set in a child of --processes: print only the medians, on one line per comparison.
bool summary_only = false;

void compare_room_list(int rounds) {
    Bytes const bytes = realistic_room_list();
    {
        auto const m = decode_server_message(bytes);
        std::size_t games = 0, types = 0;
        for (auto const& room : m->session_event->list_rooms->room_list) {
            games += room.game_list.size();
            types += room.game_type_list.size();
        }
        if (!summary_only)
            std::printf(
                "Realistic room list: %zu bytes, %zu rooms, %zu games with creators, %zu game types; %d "
                "rounds, alternating\n",
                bytes.size(), m->session_event->list_rooms->room_list.size(), games, types, rounds);
    }
    std::vector<double> ours, theirs;
    for (int round = 0; round < rounds; ++round) {
        for (int side = 0; side < 2; ++side) {
            bool const ours_now = (round + side + first_side) % 2 == 0;
            auto const start = Clock::now();
            bool const ok = ours_now ? decode_ours(bytes) : decode_libprotobuf(bytes);
            double const ns = ns_since(start);
            if (!ok) std::abort();
            (ours_now ? ours : theirs).push_back(ns);
        }
    }
    if (summary_only) {
        std::printf("room_list %.0f %.0f\n", percentile(ours, 0.5), percentile(theirs, 0.5));
        return;
    }
    print_side("ours", ours, static_cast<double>(bytes.size()), "ms", 1e6);
    print_side("libprotobuf", theirs, static_cast<double>(bytes.size()), "ms", 1e6);
    std::printf("  throughput ours / libprotobuf (median times): %.2fx\n\n", percentile(theirs, 0.5) / percentile(ours, 0.5));
}

void compare_stream(int rounds) {
    constexpr std::size_t count = 100'000;
    auto const stream = live_room_stream(count);
    std::size_t total = 0;
    for (auto const& m : stream) total += m.size();
    if (!summary_only)
        std::printf(
            "Live room stream: %zu messages, %zu bytes (mean %.1f bytes), decoded one by one; %d rounds, "
            "alternating\n",
            count, total, static_cast<double>(total) / static_cast<double>(count), rounds);
    // Whole streams, for the throughput; each message on its own, for the distribution.
    std::vector<double> ours_round, theirs_round, ours_each, theirs_each;
    ours_each.reserve(count * static_cast<std::size_t>(rounds));
    theirs_each.reserve(count * static_cast<std::size_t>(rounds));
    for (int round = 0; round < rounds; ++round) {
        for (int side = 0; side < 2; ++side) {
            bool const ours_now = (round + side + first_side) % 2 == 0;
            auto const start = Clock::now();
            for (auto const& m : stream)
                if (!(ours_now ? decode_ours(m) : decode_libprotobuf(m))) std::abort();
            (ours_now ? ours_round : theirs_round).push_back(ns_since(start));
        }
        if (summary_only) continue;  // the per-message figures are for the full report
        for (std::size_t i = 0; i < count; ++i) {
            for (int side = 0; side < 2; ++side) {
                bool const ours_now = (round + static_cast<int>(i) + side) % 2 == 0;
                auto const start = Clock::now();
                bool const ok = ours_now ? decode_ours(stream[i]) : decode_libprotobuf(stream[i]);
                double const ns = ns_since(start);
                if (!ok) std::abort();
                (ours_now ? ours_each : theirs_each).push_back(ns);
            }
        }
    }
    if (summary_only) {
        std::printf("stream %.0f %.0f\n", percentile(ours_round, 0.5), percentile(theirs_round, 0.5));
        return;
    }
    std::printf(" whole stream:\n");
    print_side("ours", ours_round, static_cast<double>(total), "ms", 1e6);
    print_side("libprotobuf", theirs_round, static_cast<double>(total), "ms", 1e6);
    std::printf(" per message (clock read included):\n");
    print_side("ours", ours_each, static_cast<double>(total) / count, "ns", 1);
    print_side("libprotobuf", theirs_each, static_cast<double>(total) / count, "ns", 1);
    std::printf("  throughput ours / libprotobuf (median stream times): %.2fx\n\n",
                percentile(theirs_round, 0.5) / percentile(ours_round, 0.5));
}

struct Measure {
    std::int64_t baseline;
    Measure() : baseline(live_bytes.load()) { peak_bytes.store(baseline); }
    std::size_t peak() const { return static_cast<std::size_t>(peak_bytes.load() - baseline); }
};

void report(benchmark::State& state, std::size_t frame, std::size_t peak) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame));
    state.counters["peak_bytes"] = static_cast<double>(peak);
    state.counters["peak_x_frame"] = static_cast<double>(peak) / static_cast<double>(frame);
}

void BM_HostileOurs(benchmark::State& state) {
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

void BM_HostileLibprotobuf(benchmark::State& state) {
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

void BM_FrameSplit8KiB(benchmark::State& state) {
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

struct ProcessRuns {
    std::vector<double> ours, theirs, ratio;  // medians of each process, and their ratio
};

void print_spread(const char* title, const ProcessRuns& runs) {
    auto const n = runs.ratio.size();
    if (n == 0) return;
    auto sorted = runs.ratio;
    std::sort(sorted.begin(), sorted.end());
    std::printf("%s: %zu processes\n", title, n);
    std::printf("  ours         median of the process medians %8.2f ms   slowest process %8.2f ms\n",
                percentile(runs.ours, 0.5) / 1e6, *std::max_element(runs.ours.begin(), runs.ours.end()) / 1e6);
    std::printf("  libprotobuf  median of the process medians %8.2f ms   slowest process %8.2f ms\n",
                percentile(runs.theirs, 0.5) / 1e6, *std::max_element(runs.theirs.begin(), runs.theirs.end()) / 1e6);
    std::printf("  ratio libprotobuf / ours per process: min %.2fx  p10 %.2fx  median %.2fx  p90 %.2fx  max %.2fx\n",
                sorted.front(), percentile(sorted, 0.10), percentile(sorted, 0.50), percentile(sorted, 0.90), sorted.back());
    std::printf("  every process:");
    for (double r : runs.ratio) std::printf(" %.2f", r);
    std::printf("\n\n");
}

// Starts the speed comparison in `processes` fresh processes, one after the other, and prints the
// spread of the ratios across them.
int run_processes(const char* self, int processes, int rounds) {
    ProcessRuns room_list, stream;
    for (int i = 0; i < processes; ++i) {
        std::string const command = std::string("'") + self + "' --speed_only --summary --rounds=" + std::to_string(rounds) +
                                    " --first=" + std::to_string(i % 2);
        FILE* child = ::popen(command.c_str(), "r");
        if (!child) return 1;
        char line[256];
        while (std::fgets(line, sizeof line, child)) {
            std::istringstream in(line);
            std::string what;
            double ours = 0, theirs = 0;
            if (!(in >> what >> ours >> theirs) || ours <= 0) continue;
            auto& runs = what == "room_list" ? room_list : stream;
            runs.ours.push_back(ours);
            runs.theirs.push_back(theirs);
            runs.ratio.push_back(theirs / ours);
        }
        if (::pclose(child) != 0) {
            std::printf("process %d failed\n", i);
            return 1;
        }
    }
    std::printf(
        "Speed in %d fresh processes (%d rounds of the room list, %d of the stream, each process "
        "alternating; odd processes start with libprotobuf)\n\n",
        processes, rounds, std::max(2, rounds / 10));
    print_spread("Realistic room list", room_list);
    print_spread("Live room stream (whole stream)", stream);
    return 0;
}

}  // namespace

BENCHMARK(BM_HostileOurs)->DenseRange(0, shape_count - 1)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_HostileLibprotobuf)->DenseRange(0, shape_count - 1)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FrameSplit8KiB)->Unit(benchmark::kMillisecond);

// Flags: --rounds=N (speed comparison rounds, default 200 for the room list, a tenth for the
// stream), --speed_only, --processes=N (the speed comparison in N fresh processes, with the spread
// of the ratios; then nothing else), then Google Benchmark's own flags for the memory runs.
int main(int argc, char** argv) {
    int rounds = 200;
    int processes = 0;
    bool speed_only = false;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        std::string const arg = argv[i];
        if (arg.rfind("--rounds=", 0) == 0)
            rounds = std::max(2, std::atoi(arg.c_str() + 9));
        else if (arg == "--speed_only")
            speed_only = true;
        else if (arg.rfind("--processes=", 0) == 0)
            processes = std::max(1, std::atoi(arg.c_str() + 12));
        else if (arg == "--summary")
            summary_only = true;
        else if (arg.rfind("--first=", 0) == 0)
            first_side = std::atoi(arg.c_str() + 8) % 2;
        else
            rest.push_back(argv[i]);
    }
    if (processes > 0) {
        char self[4096];
        ssize_t const n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        self[n > 0 ? n : 0] = '\0';
        return run_processes(self, processes, rounds);
    }
    compare_room_list(rounds);
    compare_stream(std::max(2, rounds / 10));
    if (speed_only) return 0;
    tracking = true;
    int rest_count = static_cast<int>(rest.size());
    benchmark::Initialize(&rest_count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
