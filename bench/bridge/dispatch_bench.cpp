// The native cost of one command as the page's call meets it: dispatch by name, the command's task,
// argument reading, the body and the JSON writing, up to the reply holding its text. Run on one
// thread (the task runs on a private io_context), so the figure leaves out the hop to a runtime
// worker, which the window round trip of round_trip_bench includes.
//
// Beside it, alternating operation by operation in the same run:
//  - floor: the best a user could write for the same answer: copy the record under its lock and
//    write it with the same writer, no dispatch and no task;
//  - ordered_json: the same record built as an nlohmann::ordered_json and dumped, the usual way to
//    keep keys in order with the JSON library.
// Commands: cockatrice_connection_status (target: under 5 µs at p50) and cockatrice_live_room with
// 200 chat entries in a joined room of 20 users and 8 games.
//
//   build-bench/bench/bridge/bridge_dispatch_bench

#include "bridge/dispatch_command.hpp"
#include "bridge/result_json.hpp"

#include <boost/asio/io_context.hpp>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace quillmere;
using namespace quillmere::cockatrice::connection;
using Clock = std::chrono::steady_clock;
using nlohmann::ordered_json;

// Takes the samples by value, so nth_element reorders a copy and each call can reuse the caller's
// vector. The index is truncated, not rounded: with 20000 samples, p 0.99 gives 0.99 × 19999 =
// 19799.01, so index 19799, and p 0.5 gives index 9999.
double percentile(std::vector<double> samples, double p) {
    const auto index = static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1));
    std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(index), samples.end());
    return samples[index];
}

// ---- The state the commands read ------------------------------------------------------------------

void fill_connected_status(const CockatriceConnectionState& state) {
    // Unlike the untouched state in main, this one is published as authenticated with a server and
    // a user, so the status answer has objects where the fresh one has nulls.
    cockatrice::ServerSummary server;
    server.host = "cockatrice.example.org";
    server.port = 4748;
    server.transport = "ws";
    server.serverName = "Example server";
    server.serverVersion = "2.9.0";
    server.protocolVersion = 14;
    server.supportsPasswordHash = true;
    server.compatible = true;
    server.latencyMs = 42;
    publish_status(state, phase::authenticated, std::nullopt, server, AuthenticatedUser{"alice", 3, true, "Example server", {}});
}

void fill_live_room(const CockatriceConnectionState& state) {
    // The room is stored with set_live_room first, because the update below keeps `now.session`
    // and only replaces the chat part of the view.
    RoomSession room;
    room.room = RoomSummary{1, "Lobby", "Main room", 8, 20, true, {"Standard", "Commander"}, "none"};
    for (int i = 0; i < 20; ++i) room.users.push_back(UserSummary{"player" + std::to_string(i), 3, true, "NZ"});
    for (int i = 0; i < 8; ++i) {
        GameSummary game;
        game.gameId = 100 + i;
        game.roomId = 1;
        game.description = "Friday night game " + std::to_string(i);
        game.creatorName = "player" + std::to_string(i);
        game.maxPlayers = 4;
        game.playerCount = 2;
        game.gameTypeIds = {1};
        room.games.push_back(game);
    }
    set_live_room(state, room);
    auto messages = std::make_shared<ChatLines>();
    // Running total of chat_line_bytes over every entry; it is handed to the view beside the
    // lines, so it must match the entries that are actually stored.
    std::size_t bytes = 0;
    for (int i = 0; i < 200; ++i) {
        // Authors cycle through player0 to player19 via i % 20, timestamps rise by one per line,
        // and the quoted word makes every writer escape characters inside strings.
        messages->push_back(std::make_shared<const ChatEntry>(
            ChatEntry{"player" + std::to_string(i % 20), "anyone up for a \"quick\" game? line " + std::to_string(i), "user",
                      1700000000000u + static_cast<std::uint64_t>(i)}));
        bytes += chat_line_bytes(*messages->back());
    }
    // Returning a view rather than an empty optional replaces the current one; `messages` is moved
    // in, so it is no longer used after this.
    state.live_room->update([&](const LiveRoomView& now) {
        return std::optional<LiveRoomView>(LiveRoomView{now.session, std::move(messages), bytes});
    });
}

// ---- The three ways to answer ---------------------------------------------------------------------

// Dispatch as the shell's handler does, with the payload the shell hands over (an empty object).
std::string through_bridge(const CockatriceConnectionState& state, boost::asio::io_context& io, const char* name) {
    // The answer callback writes the text into `text`; `*answer` is read without a check, so this
    // path expects a present answer.
    std::string text;
    bridge::CommandRequest request{name, nlohmann::json::object(),
                                   [&text](bridge::CommandAnswer answer) { text = std::move(*answer); }};
    // Only posts the command's task to `io`; nothing runs until `io.run()` below.
    bridge::dispatch_command(request, state, io.get_executor());
    // A previous run() that ran out of work leaves the context stopped, and a later run() would
    // then return at once with `text` still empty; restart clears that.
    io.restart();
    // Runs the task on this thread until no work is left, so the answer is in `text` when this
    // returns.
    io.run();
    return text;
}

// Keys are listed in the order the reply must contain them; compare checks that the dumped text
// equals the bridge's text, so any change in order shows up as "answers differently".
ordered_json ordered(const cockatrice::ServerSummary& s) {
    return {{"host", s.host},
            {"port", s.port},
            {"transport", s.transport},
            {"serverName", s.serverName},
            {"serverVersion", s.serverVersion},
            {"protocolVersion", s.protocolVersion},
            {"supportedProtocolVersion", s.supportedProtocolVersion},
            {"supportsPasswordHash", s.supportsPasswordHash},
            {"compatible", s.compatible},
            {"latencyMs", s.latencyMs}};
}

ordered_json ordered(const ConnectionStatus& status) {
    ordered_json out;
    out["phase"] = status.phase;
    // Absent optionals become an explicit null, not a missing key, so the set of keys is the same
    // in every state.
    out["lastError"] = status.lastError ? ordered_json(*status.lastError) : ordered_json(nullptr);
    out["lastServer"] = status.lastServer ? ordered(*status.lastServer) : ordered_json(nullptr);
    if (status.authenticatedUser) {
        const auto& u = *status.authenticatedUser;
        out["authenticatedUser"] = {{"userName", u.userName},
                                    {"userLevel", u.userLevel},
                                    {"registered", u.registered},
                                    {"serverName", u.serverName},
                                    {"missingFeatures", u.missingFeatures}};
    } else {
        out["authenticatedUser"] = nullptr;
    }
    return out;
}

ordered_json ordered(const LiveRoomSnapshot& live) {
    ordered_json out;
    if (live.session) {
        const auto& r = live.session->room;
        ordered_json room = {{"roomId", r.roomId},           {"name", r.name},
                             {"description", r.description}, {"gameCount", r.gameCount},
                             {"playerCount", r.playerCount}, {"autoJoin", r.autoJoin},
                             {"gameTypes", r.gameTypes},     {"permissionLevel", r.permissionLevel}};
        ordered_json users = ordered_json::array();
        for (const auto& u : live.session->users)
            users.push_back({{"name", u.name}, {"userLevel", u.userLevel}, {"registered", u.registered}, {"country", u.country}});
        ordered_json games = ordered_json::array();
        for (const auto& g : live.session->games)
            games.push_back({{"gameId", g.gameId},
                             {"roomId", g.roomId},
                             {"description", g.description},
                             {"creatorName", g.creatorName},
                             {"withPassword", g.withPassword},
                             {"maxPlayers", g.maxPlayers},
                             {"playerCount", g.playerCount},
                             {"spectatorCount", g.spectatorCount},
                             {"spectatorsAllowed", g.spectatorsAllowed},
                             {"spectatorsNeedPassword", g.spectatorsNeedPassword},
                             {"onlyRegistered", g.onlyRegistered},
                             {"started", g.started},
                             {"closed", g.closed},
                             {"gameTypeIds", g.gameTypeIds}});
        // The session object is built from the three parts above; with no session the key is still
        // present, with a null value.
        out["session"] = {{"room", room}, {"users", users}, {"games", games}};
    } else {
        out["session"] = nullptr;
    }
    ordered_json messages = ordered_json::array();
    for (const auto& m : live.messages)
        messages.push_back({{"author", m.author}, {"message", m.message}, {"kind", m.kind}, {"timestamp", m.timestamp}});
    out["messages"] = std::move(messages);
    return out;
}

// One way of producing the answer text and its timings in microseconds, one per timed operation.
struct Contender {
    const char* name;
    std::function<std::string()> answer;
    std::vector<double> samples;
};

// The first contender's text is the reference, and the second must be the floor because every
// ratio is taken against contenders[1]. In each round every contender runs once, in list order, so
// slow drift in the machine affects all of them alike.
void compare(const char* title, std::vector<Contender> contenders, int rounds) {
    // Every contender must give the same text, or the comparison means nothing.
    const std::string reference = contenders.front().answer();
    for (auto& c : contenders)
        if (c.answer() != reference) std::printf("!! %s answers differently\n", c.name);
    // One thousand untimed rounds first, so that allocations, caches and lazily created state are
    // warm before timing.
    for (int warm = 0; warm < 1000; ++warm)
        for (auto& c : contenders) (void)c.answer();
    for (int round = 0; round < rounds; ++round) {
        for (auto& c : contenders) {
            const auto start = Clock::now();
            const std::string text = c.answer();
            // The end time is taken before the size check, so the check is not timed. Only the
            // length is compared here, which is cheaper than the full text comparison made before
            // the warm-up.
            const auto end = Clock::now();
            if (text.size() != reference.size()) std::printf("!! %s changed its answer\n", c.name);
            c.samples.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
    }
    std::printf("%s (%zu bytes, %d operations each, alternating)\n", title, reference.size(), rounds);
    // With rounds of 20000, each percentile call works on 20000 samples per contender.
    const double floor_p50 = percentile(contenders[1].samples, 0.5);
    for (auto& c : contenders) {
        const double p50 = percentile(c.samples, 0.5);
        std::printf("  %-14s p50 %8.2f us   p99 %8.2f us   p50 vs floor %5.2fx\n", c.name, p50, percentile(c.samples, 0.99),
                    p50 / floor_p50);
    }
}

}  // namespace

int main() {
    // The live-room case runs rounds / 4 = 5000 operations, since its answer is far larger than
    // the status answer.
    constexpr int rounds = 20000;
    // A single context is shared by all three cases; through_bridge restarts it before each run.
    boost::asio::io_context io;

    // Never filled, so this measures the status as a new state reports it.
    const CockatriceConnectionState fresh;
    compare("cockatrice_connection_status, right after start-up",
            {{"bridge", [&] { return through_bridge(fresh, io, "cockatrice_connection_status"); }, {}},
             {"floor", [&] { return bridge::result_json(read_connection_status(fresh)); }, {}},
             {"ordered_json", [&] { return ordered(read_connection_status(fresh)).dump(); }, {}}},
            rounds);

    const CockatriceConnectionState signed_in;
    fill_connected_status(signed_in);
    compare("cockatrice_connection_status, signed in",
            {{"bridge", [&] { return through_bridge(signed_in, io, "cockatrice_connection_status"); }, {}},
             {"floor", [&] { return bridge::result_json(read_connection_status(signed_in)); }, {}},
             {"ordered_json", [&] { return ordered(read_connection_status(signed_in)).dump(); }, {}}},
            rounds);

    // fill_live_room sets both the room session and 200 chat lines before any timing starts.
    const CockatriceConnectionState room;
    fill_live_room(room);
    compare("cockatrice_live_room, 20 users, 8 games, 200 chat entries",
            {{"bridge", [&] { return through_bridge(room, io, "cockatrice_live_room"); }, {}},
             {"floor", [&] { return bridge::result_json(read_live_room(room)); }, {}},
             {"ordered_json", [&] { return ordered(read_live_room(room)).dump(); }, {}}},
            rounds / 4);
    return 0;
}
