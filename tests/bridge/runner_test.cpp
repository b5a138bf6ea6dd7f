// The bridge runner as users drive it: JSON lines in, JSON lines out, against scripted servers on
// 127.0.0.1 over TCP, WebSocket and secure WebSocket, and against the built-in self-test.

#include "fake_server.hpp"
#include "runner_process.hpp"

#include <boost/asio/ssl/context.hpp>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>

namespace quillmere::bridge::test {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Expected error text for any session command sent when the runner holds no session handle: before
// connect, after disconnect, and after connecting to an incompatible server.
constexpr std::string_view no_session = "no active server session; connect before logging in";
// Expected error text when a session handle is still held but its connection has closed; the
// stale-session test checks that every session command gets exactly this.
constexpr std::string_view session_closed = "the server session closed before the request completed";
// The salted hash of "lumbered" with the salt "mintmintmintmint", computed with Python's hashlib.
constexpr std::string_view known_hash =
    "mintmintmintmintPWtBqx7LlC6uGNuYJ/WpFMOI65GqsWUUqa8u5occ0tccgqjtDX2fr4RqL26shJ8Rblmgcl0F6IEoO530j9ZFdQ==";

json profile(const FakeServer& server, const char* transport, const char* host = "127.0.0.1") {
    return {{"profile", {{"host", host}, {"port", server.port()}, {"transport", transport}}}};
}

// Keys in the order they were parsed. This only shows the runner's written order because callers
// pass ordered_json, which keeps insertion order instead of sorting.
std::vector<std::string> keys_of(const ordered_json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    return keys;
}

// The exact key order of the server summary that connect, probe and the self-test return, compared
// with keys_of.
const std::vector<std::string> summary_keys = {"host",
                                               "port",
                                               "transport",
                                               "serverName",
                                               "serverVersion",
                                               "protocolVersion",
                                               "supportedProtocolVersion",
                                               "supportsPasswordHash",
                                               "compatible",
                                               "latencyMs"};

// The country is set only when one is given, so an empty country leaves the field unset. The login
// answer then has no "country" key, while the joined room's user list has one.
ServerInfoUser user_info(std::string_view name, std::uint32_t level, std::string_view country = "") {
    ServerInfoUser user;
    user.name = name;
    user.user_level = level;
    if (!country.empty()) user.country = country;
    return user;
}

// Only room 1 gets autoJoin. The expected JSON therefore has "autoJoin":true for Lobby and false
// for Arena; the description is "The " plus the name.
ServerInfoRoom room_info(std::int32_t id, std::string_view name) {
    ServerInfoRoom room;
    room.room_id = id;
    room.name = name;
    room.description = "The " + std::string(name);
    room.game_count = 1;
    room.player_count = 2;
    room.auto_join = id == 1;
    room.game_type_list.emplace_back().description = "Commander";
    room.permission_level = "none";
    return room;
}

// A server that knows one account, alice / lumbered (salted hash), one room and one game.
ServerReply full_server(const CommandContainer& c) {
    // Messages the fake server sends back for one received container, in order.
    ServerReply out;
    // Every branch starts from this answer to the received command. A branch either adjusts it,
    // pushes it together with events and returns early, or leaves it to be pushed alone at the
    // end.
    auto answer = response_to(c, 1);
    if (!c.session_command.empty()) {
        const auto& command = c.session_command[0];
        if (command.request_password_salt) {
            // The salt is fixed, so a correct client's salted hash of "lumbered" is exactly
            // known_hash.
            answer.response->password_salt.emplace().password_salt = "mintmintmintmint";
        } else if (command.login) {
            // A guest has neither a password nor a hash.
            const auto& login = *command.login;
            // A login with a hash is right only when the hash equals known_hash. A login without a
            // hash is right when it has no password (a guest) or the plain password "lumbered".
            // With salt and hash support, "lumbered" arrives hashed; over plain wss it arrives as
            // text.
            const bool right =
                login.hashed_password ? login.hashed_password == known_hash : !login.password || login.password == "lumbered";
            // Code 12 is what the runner reports as "the password is incorrect", as the secure
            // test shows. The user info below is attached even to a refused login.
            answer.response->response_code = right ? 1 : 12;
            answer.response->login.emplace().user_info = user_info("alice", 3);
        } else if (command.list_rooms) {
            // The response goes first and the room list follows as a session event, whose rooms
            // the runner returns. The early return keeps the answer from being pushed a second
            // time.
            out.messages.push_back(answer);
            ServerMessage rooms;
            auto& list = rooms.session_event.emplace().list_rooms.emplace().room_list;
            list.push_back(room_info(1, "Lobby"));
            list.push_back(room_info(2, "Arena"));
            out.messages.push_back(rooms);
            return out;
        } else if (command.join_room) {
            auto room = room_info(1, "Lobby");
            room.user_list = {user_info("alice", 3, "NZ")};
            auto& game = room.game_list.emplace_back();
            game.game_id = 9;
            game.room_id = 1;
            game.description = "Friday \"cube\"";
            answer.response->join_room.emplace().room_info = room;
        } else if (command.register_) {
            // The runner turns this code into the requiresActivation answer with the "Account
            // created" message checked in the whole-session test.
            answer.response->response_code = 33;
        } else if (command.activate) {
            // The runner turns this code into the "Account activated" answer.
            answer.response->response_code = 31;
        }
    } else if (!c.room_command.empty()) {
        const auto& command = c.room_command[0];
        if (command.room_say) {
            ServerMessage said;
            // The said event is queued before the plain answer pushed at the end. So the message
            // already sits in the live room when the send is answered, which the live-room check
            // right after the send relies on.
            said.room_event.emplace().room_id = static_cast<std::int32_t>(*c.room_id);
            auto& say = said.room_event->room_say.emplace();
            say.name = "alice";
            say.message = command.room_say->message;
            // A fixed value, passed through unchanged as the message's "timestamp" in the live
            // room.
            say.time_of = 1700000000000u;
            out.messages.push_back(said);
        } else if (command.join_game) {
            // As with the room list, the answer comes first and the game_joined event follows, and
            // the early return avoids a duplicate answer. Only the fields set here show up as
            // non-defaults in the runner's game-join result.
            out.messages.push_back(answer);
            ServerMessage joined;
            auto& event = joined.session_event.emplace().game_joined.emplace();
            auto& game = event.game_info.emplace();
            // Echoes the requested game id, so the join answer for gameId 9 reports 9; a missing
            // id gives 0.
            game.game_id = command.join_game->game_id.value_or(0);
            game.room_id = 1;
            game.description = "Friday \"cube\"";
            game.max_players = 4;
            game.game_types = {3};
            event.host_id = 7;
            event.player_id = 2;
            event.spectator = command.join_game->spectator.value_or(false);
            out.messages.push_back(joined);
            return out;
        }
    }
    // Commands with no branch of their own (leave room, the register and activate codes, a say's
    // trailing answer) get the answer alone.
    out.messages.push_back(answer);
    return out;
}

// Drives one runner through the whole feature set, in order: connect, login, rooms, room chat,
// game join, leave, account commands and disconnect. It then checks the commands the server
// received against that order.
TEST(Runner, AWholeSessionOverTcp) {
    FakeServer server(Wire::tcp, identification(), full_server);
    RunnerProcess runner;
    // Compared as exact text, so both the key order and the nulls of a runner that has never
    // connected are fixed.
    EXPECT_EQ(runner.ok_text("cockatrice_connection_status"),
              R"({"phase":"offline","lastError":null,"lastServer":null,"authenticatedUser":null})");
    EXPECT_EQ(runner.ok_text("cockatrice_live_room"), R"({"session":null,"messages":[]})");

    // identification() with its defaults gives protocol 14 and password-hash support, as the
    // checks below and the hashed login show.
    const auto summary = runner.ok("connect_cockatrice", profile(server, "tcp"));
    EXPECT_EQ(keys_of(summary), summary_keys);
    EXPECT_EQ(summary["host"], "127.0.0.1");
    EXPECT_EQ(summary["port"], server.port());
    EXPECT_EQ(summary["transport"], "tcp");
    EXPECT_EQ(summary["serverName"], "Fake server");
    EXPECT_EQ(summary["protocolVersion"], 14);
    EXPECT_EQ(summary["compatible"], true);
    // Only the kind of number is checked, since the latency varies between runs.
    EXPECT_TRUE(summary["latencyMs"].is_number_unsigned());
    auto status = runner.ok("cockatrice_connection_status");
    EXPECT_EQ(status["phase"], "connected");
    EXPECT_EQ(status["lastServer"], summary);

    // The user name is trimmed by the session; the password goes only as the salted hash.
    const auto user = runner.ok("login_cockatrice", {{"credentials", {{"userName", "  alice "}, {"password", "lumbered"}}}});
    // The raw "  alice " comes back trimmed. The server's user info yields registered true and an
    // empty missingFeatures list.
    EXPECT_EQ(user.dump(),
              R"({"userName":"alice","userLevel":3,"registered":true,"serverName":"Fake server","missingFeatures":[]})");
    // An argument the command does not use is ignored rather than rejected.
    status = runner.ok("cockatrice_connection_status", {{"unused", true}});
    EXPECT_EQ(status["phase"], "authenticated");
    EXPECT_EQ(status["authenticatedUser"], user);

    const std::string lobby =
        R"({"roomId":1,"name":"Lobby","description":"The Lobby","gameCount":1,"playerCount":2,"autoJoin":true,)"
        R"("gameTypes":["Commander"],"permissionLevel":"none"})";
    const std::string arena =
        R"({"roomId":2,"name":"Arena","description":"The Arena","gameCount":1,"playerCount":2,"autoJoin":false,)"
        R"("gameTypes":["Commander"],"permissionLevel":"none"})";
    EXPECT_EQ(runner.ok("list_cockatrice_rooms").dump(), "[" + lobby + "," + arena + "]");

    // Fields the fake server leaves unset come out as defaults: "Unknown host" for the creator,
    // zero counts, and empty gameTypeIds.
    const std::string game =
        R"({"gameId":9,"roomId":1,"description":"Friday \"cube\"","creatorName":"Unknown host","withPassword":false,)"
        R"("maxPlayers":0,"playerCount":0,"spectatorCount":0,"spectatorsAllowed":false,"spectatorsNeedPassword":false,)"
        R"("onlyRegistered":false,"started":false,"closed":false,"gameTypeIds":[]})";
    const std::string joined = R"({"room":)" + lobby +
                               R"(,"users":[{"name":"alice","userLevel":3,"registered":true,"country":"NZ"}],"games":[)" + game +
                               "]}";
    EXPECT_EQ(runner.ok_text("join_cockatrice_room", {{"roomId", 1}}), joined);

    // Surrounding spaces are trimmed, but the backslash and quotes inside pass through unchanged.
    // A command with no result answers with the JSON text null.
    EXPECT_EQ(runner.ok_text("send_cockatrice_room_message", {{"roomId", 1}, {"message", "  hello \\ \"all\"  "}}), "null");
    EXPECT_EQ(runner.ok_text("cockatrice_live_room"),
              R"({"session":)" + joined +
                  R"(,"messages":[{"author":"alice","message":"hello \\ \"all\"","kind":"user","timestamp":1700000000000}]})");

    // The empty password is sent as an empty string, not dropped; the received-commands check
    // confirms this.
    const auto game_join =
        runner.ok("join_cockatrice_game", {{"roomId", 1}, {"gameId", 9}, {"password", ""}, {"spectator", true}});
    EXPECT_EQ(game_join.dump(),
              R"({"game":{"gameId":9,"roomId":1,"description":"Friday \"cube\"","creatorName":"Unknown host",)"
              R"("withPassword":false,"maxPlayers":4,"playerCount":0,"spectatorCount":0,"spectatorsAllowed":false,)"
              R"("spectatorsNeedPassword":false,"onlyRegistered":false,"started":false,"closed":false,"gameTypeIds":[3]},)"
              R"("hostId":7,"playerId":2,"spectator":true,"judge":false,"resuming":false})");
    // The count before two invalid joins. Both must be refused inside the runner, so the count
    // must not change.
    const auto sent = server.received().size();
    EXPECT_EQ(runner.error("join_cockatrice_game", {{"roomId", 1}, {"gameId", -1}, {"password", "pw"}, {"spectator", false}}),
              "Game ID cannot be negative.");
    // A null password fails argument decoding with a message naming the argument, the command and
    // the type mismatch.
    EXPECT_EQ(runner.error("join_cockatrice_game", {{"roomId", 1}, {"gameId", 9}, {"password", nullptr}, {"spectator", false}}),
              "invalid args `password` for command `join_cockatrice_game`: invalid type: null, expected a string");
    EXPECT_EQ(server.received().size(), sent);  // neither reached the server

    EXPECT_EQ(runner.ok_text("leave_cockatrice_room", {{"roomId", 1}}), "null");
    // Leaving the room empties the live room again: no session and no messages.
    EXPECT_EQ(runner.ok_text("cockatrice_live_room"), R"({"session":null,"messages":[]})");

    // The registration is given as an array in field order (name, password, email), the same
    // positional form the runner accepts for profiles and credentials.
    EXPECT_EQ(runner.ok_text("register_cockatrice_account", {{"registration", {"bob", "pw pw", "bob@example.org"}}}),
              R"({"userName":"bob","requiresActivation":true,)"
              R"("message":"Account created. Check your email for the activation instructions."})");
    // The token's spaces are trimmed before sending, so the server sees "T0K".
    EXPECT_EQ(runner.ok_text("activate_cockatrice_account", {{"activation", {{"userName", "bob"}, {"token", " T0K "}}}}),
              R"({"userName":"bob","message":"Account activated. You can now log in."})");

    EXPECT_EQ(runner.ok_text("disconnect_cockatrice"), "null");
    status = runner.ok("cockatrice_connection_status");
    EXPECT_EQ(status["phase"], "offline");
    // Disconnecting keeps the last server summary but clears the authenticated user.
    EXPECT_EQ(status["lastServer"], summary);  // kept
    EXPECT_EQ(status["authenticatedUser"], nullptr);
    EXPECT_EQ(runner.error("list_cockatrice_rooms"), no_session);

    // What the server saw: salt request, hashed login (no plain password), the room and game
    // commands with trimmed texts, the registration and activation.
    const auto received = server.received();
    // The expected order of received containers is 0 salt request, 1 login, 2 room list, 3 room
    // join, 4 say, 5 game join, 6 leave, 7 register and 8 activate. The two refused game joins
    // never arrived.
    ASSERT_GE(received.size(), 9u);
    EXPECT_EQ(received[0].session_command.at(0).request_password_salt->user_name, "alice");
    EXPECT_EQ(received[1].session_command.at(0).login->hashed_password, known_hash);
    EXPECT_FALSE(received[1].session_command.at(0).login->password);
    EXPECT_EQ(received[4].room_command.at(0).room_say->message, "hello \\ \"all\"");
    EXPECT_EQ(received[5].room_command.at(0).join_game->password, "");
    EXPECT_EQ(received[7].session_command.at(0).register_->email, "bob@example.org");
    EXPECT_EQ(received[8].session_command.at(0).activate->token, "T0K");

    runner.close_input();
    // Closing standard input is the runner's signal to finish and exit, here with status 0.
    EXPECT_EQ(runner.wait_exit(), 0);
}

/// A certificate authority and a certificate for "localhost", made with the openssl tool for this
/// run only; the runner trusts the authority through SSL_CERT_FILE, as it would the system's roots.
class SecureWebSocket : public ::testing::Test {
protected:
    // Runs once for all tests of the fixture. It writes a fresh authority and a localhost
    // certificate signed by it into a new temporary directory.
    static void SetUpTestSuite() {
        // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable array,
        // not a string literal.
        char pattern[] = "/tmp/qm-bridge-tls-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // Extensions for the server certificate. The subject alternative name must be localhost,
        // because the secure test connects with host "localhost".
        std::ofstream(dir_ / "ext.cnf") << "subjectAltName=DNS:localhost\nbasicConstraints=critical,CA:FALSE\n"
                                           "extendedKeyUsage=serverAuth\n";
        // Output is discarded; a command counts as successful only when std::system returns 0.
        const auto run = [](const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; };
        const auto d = dir_.string();
        // A self-signed authority with an EC P-256 key and no key passphrase, valid for two days,
        // allowed to sign certificates.
        ASSERT_TRUE(run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -keyout " + d +
                        "/ca.key -out " + d +
                        "/ca.pem -subj '/CN=Quillmere bridge test CA' -addext "
                        "basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign"));
        ASSERT_TRUE(run("openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout " + d + "/server.key -out " +
                        d + "/server.csr -subj /CN=localhost"));
        // Signs the request with the authority. -CAcreateserial writes the serial file into the
        // same directory, which the teardown removes with the rest.
        ASSERT_TRUE(run("openssl x509 -req -in " + d + "/server.csr -CA " + d + "/ca.pem -CAkey " + d +
                        "/ca.key -CAcreateserial -days 2 -out " + d + "/server.pem -extfile " + d + "/ext.cnf"));
    }
    // Removes the whole directory, keys and serial file included.
    static void TearDownTestSuite() { std::filesystem::remove_all(dir_); }

    // The TLS context for the wss fake server: the server certificate and its key, read from the
    // files made in setup.
    boost::asio::ssl::context server_tls() {
        boost::asio::ssl::context tls(boost::asio::ssl::context::tls_server);
        tls.use_certificate_chain_file((dir_ / "server.pem").string());
        tls.use_private_key_file((dir_ / "server.key").string(), boost::asio::ssl::context::pem);
        return tls;
    }
    // Points both the certificate file and the certificate directory at the test files, so the
    // runner's verification finds the test authority.
    static std::map<std::string, std::string> trusting_environment() {
        return {{"SSL_CERT_FILE", (dir_ / "ca.pem").string()}, {"SSL_CERT_DIR", dir_.string()}};
    }

    // Inline static, so setup, teardown and every test share one directory.
    static inline std::filesystem::path dir_;
};

TEST_F(SecureWebSocket, ConnectsOverWebSocketAndSecureWebSocket) {
    // No hashing on either server: a guest login works anywhere, a password only over wss.
    auto tls = server_tls();
    // The second argument turns off password-hash support, as supportsPasswordHash false below
    // shows; the third sets the server name.
    FakeServer ws(Wire::ws, identification(14, false, "Plain WebSocket"), full_server);
    FakeServer wss(Wire::wss, identification(14, false, "Secure WebSocket"), full_server, &tls);
    RunnerProcess runner(trusting_environment());

    const auto plain = runner.ok("connect_cockatrice", profile(ws, "ws"));
    EXPECT_EQ(plain["transport"], "ws");
    EXPECT_EQ(plain["serverName"], "Plain WebSocket");
    EXPECT_EQ(plain["supportsPasswordHash"], false);
    // Credentials given as a one-element array carry only a user name, so this is a guest login
    // and is accepted over plain ws.
    EXPECT_EQ(runner.ok("login_cockatrice", {{"credentials", {"alice"}}})["userName"], "alice");
    // A password with neither hashing nor encryption is refused with an explanation instead of
    // being sent.
    EXPECT_EQ(runner.error("login_cockatrice", {{"credentials", {"alice", "secret"}}}),
              "Account login refused: Plain WebSocket does not support password hashing and WS is not encrypted. "
              "Use WSS or leave the password empty for guest access.");

    // The transport given as a map with its one key; the new connect replaces the ws session.
    json secure_profile = profile(wss, "wss", "localhost");
    // The transport given as the object {"wss": null}, the other accepted form besides the plain
    // string.
    secure_profile["profile"]["transport"] = {{"wss", nullptr}};
    const auto secure = runner.ok("connect_cockatrice", secure_profile);
    EXPECT_EQ(keys_of(secure), summary_keys);
    EXPECT_EQ(secure["host"], "localhost");
    EXPECT_EQ(secure["transport"], "wss");
    EXPECT_EQ(secure["serverName"], "Secure WebSocket");
    // "secret" reaches the server as plain text over wss and fails the full_server check, so the
    // runner reports response 12.
    EXPECT_EQ(runner.error("login_cockatrice", {{"credentials", {"alice", "secret"}}}),
              "Login failed (response 12): the password is incorrect.");
    const auto received = wss.received();
    // Only the login was received by the wss server, showing that connecting itself sends no
    // command.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].session_command.at(0).login->password, "secret");  // only over wss

    // Without the test authority the same server is refused.
    RunnerProcess untrusting({{"SSL_CERT_FILE", "/nonexistent"}, {"SSL_CERT_DIR", "/nonexistent"}});
    const auto refused = untrusting.error("connect_cockatrice", profile(wss, "wss", "localhost"));
    EXPECT_TRUE(refused.starts_with("WebSocket transport failed: certificate verify failed")) << refused;
}

// Where pieces of `secret` lie in the writable memory of a running process, read through
// /proc/<pid>/mem: for each aligned piece of eight bytes, the addresses where it was found. Any copy
// of fifteen bytes or more holds at least one such piece whole, so a copy whose start the allocator
// has overwritten with its own bookkeeping is found as well.
std::vector<std::string> secret_pieces_in_memory(pid_t pid, std::string_view secret) {
    // Non-overlapping eight-byte pieces at offsets 0, 8, 16 and so on; a tail shorter than eight
    // is dropped. For a 40-byte secret that gives five pieces. Any copy of 15 bytes starting at
    // offset s holds the piece at the next multiple of 8 (at most s+7), which ends by s+15. For
    // example, a copy of bytes 3 to 17 holds piece 8 to 15.
    std::vector<std::string_view> pieces;
    for (std::size_t at = 0; at + 8 <= secret.size(); at += 8) pieces.push_back(secret.substr(at, 8));
    std::vector<std::string> found;
    const int mem = ::open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
    // A failure to open is recorded as a test failure. The empty list returned then adds no
    // further failure.
    if (mem < 0) {
        ADD_FAILURE() << "cannot open the runner's memory";
        return found;
    }
    // Each maps line starts with "begin-end perms" in hexadecimal, followed by the offset, the
    // device, the inode and the path.
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::size_t scanned = 0;
    for (std::string line; std::getline(maps, line);) {
        std::istringstream fields(line);
        std::string range, permissions;
        fields >> range >> permissions;
        // Only mappings that are both readable and writable are scanned.
        if (permissions.size() < 2 || permissions[0] != 'r' || permissions[1] != 'w') continue;
        const auto dash = range.find('-');
        const auto begin = std::stoull(range.substr(0, dash), nullptr, 16);
        const auto end = std::stoull(range.substr(dash + 1), nullptr, 16);
        // One buffer for the whole mapping, sized from its hexadecimal bounds.
        std::string bytes(end - begin, '\0');
        std::size_t got = 0;
        // pread may return less than asked for, so reading continues from where it stopped. An
        // error or zero ends the mapping early, keeping whatever was read.
        while (got < bytes.size()) {
            const ssize_t n = ::pread(mem, bytes.data() + got, bytes.size() - got, static_cast<off_t>(begin + got));
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
        // Totals the bytes actually read, so that a scan which read nothing at all is reported
        // below.
        scanned += got;
        for (const auto piece : pieces) {
            const std::boyer_moore_horspool_searcher searcher(piece.begin(), piece.end());
            // Each search resumes one byte past the previous hit, so every occurrence is listed,
            // overlapping ones included.
            for (auto it = std::search(bytes.cbegin(), bytes.cend(), searcher); it != bytes.cend();
                 it = std::search(it + 1, bytes.cend(), searcher)) {
                std::ostringstream where;
                where << "\"" << piece << "\" at 0x" << std::hex << begin + static_cast<std::size_t>(it - bytes.cbegin())
                      << " in " << line;
                // What lies around it, printable bytes only, to tell whose copy it is.
                const auto at = static_cast<std::size_t>(it - bytes.cbegin());
                // Up to 64 bytes before the hit and 136 bytes in all; substr clamps the length at
                // the end of the buffer.
                std::string around = bytes.substr(at >= 64 ? at - 64 : 0, 136);
                // Anything outside printable ASCII becomes '.'. Where char is signed, bytes of 128
                // and above are negative and are caught by the first test.
                for (char& ch : around)
                    if (ch < 32 || ch > 126) ch = '.';
                where << ", around it: " << around;
                found.push_back(where.str());
            }
        }
    }
    ::close(mem);
    EXPECT_GT(scanned, 0u) << "nothing of the runner's memory could be read";
    return found;
}

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with this macro; clang reports it through __has_feature.
#define QM_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QM_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
// The same two ways of detecting the thread sanitizer.
#define QM_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QM_THREAD_SANITIZER 1
#endif
#endif

TEST(Runner, NoCopyOfALoginPasswordStaysInTheRunnersMemory) {
#ifdef QM_ADDRESS_SANITIZER
    GTEST_SKIP() << "the address sanitizer reserves terabytes of writable shadow memory that cannot be read through";
#endif
#ifdef QM_THREAD_SANITIZER
    GTEST_SKIP() << "the thread sanitizer brings its own allocator: the runner's wiped heap is left out of this build";
#endif
    // Random text, so that none of its pieces turns up anywhere by chance.
    const std::string password = "pQ7vK2mX9tLr4WzN8cHs3JdF6yBg5TeA1uVo0iRk";
    // full_server would refuse this password, because known_hash belongs to "lumbered". Forcing
    // code 1 on the login answer lets the login with the random password succeed.
    FakeServer server(Wire::tcp, identification(), [](const CommandContainer& c) {
        auto reply = full_server(c);
        if (!c.session_command.empty() && c.session_command[0].login) reply.messages.back().response->response_code = 1;
        return reply;
    });
    RunnerProcess runner;
    runner.ok("connect_cockatrice", profile(server, "tcp"));
    EXPECT_EQ(runner.ok("login_cockatrice", {{"credentials", {{"userName", "alice"}, {"password", password}}}})["userName"],
              "alice");
    const auto received = server.received();
    // The salt request and the login, and nothing else.
    ASSERT_EQ(received.size(), 2u);
    ASSERT_TRUE(received[1].session_command.at(0).login->hashed_password);  // the password went as its hash

    // Once the answer to a later line has come, the runner has read past the login line and waits
    // for more input. That line is shorter, so it does not cover the login line's place.
    runner.ok("cockatrice_connection_status");
    // The scan happens while the runner waits for input, after it has answered a line sent after
    // the login.
    const auto found = secret_pieces_in_memory(runner.pid(), password);
    EXPECT_TRUE(found.empty()) << found.size() << " pieces found: " << ::testing::PrintToString(found);
    // Reading the runner's memory leaves it running normally.
    EXPECT_EQ(runner.ok("list_cockatrice_rooms").size(), 2u);  // the session works on
}

TEST(Runner, AnIncompatibleServerGetsNoSession) {
    // The server announces protocol 13, while the runner supports 14.
    FakeServer server(Wire::tcp, identification(13), full_server);
    RunnerProcess runner;
    // The profile given as an array in field order: host, port, transport.
    const auto summary = runner.ok("connect_cockatrice", {{"profile", {"127.0.0.1", server.port(), "tcp"}}});
    EXPECT_EQ(summary["compatible"], false);
    EXPECT_EQ(summary["protocolVersion"], 13);
    EXPECT_EQ(summary["supportedProtocolVersion"], 14);
    EXPECT_EQ(runner.ok("cockatrice_connection_status")["phase"], "incompatible");
    // An incompatible connect keeps no session. The login is refused locally, and even the salt
    // request never reaches the server.
    EXPECT_EQ(runner.error("login_cockatrice", {{"credentials", {{"userName", "alice"}}}}), no_session);
    EXPECT_TRUE(server.received().empty());
}

TEST(Runner, AProbeLeavesTheSessionWorking) {
    FakeServer session(Wire::tcp, identification(), full_server);
    // A second server with a name of its own, so the probe's summary can be told apart from the
    // session's.
    FakeServer probed(Wire::tcp, identification(14, true, "Probed"), full_server);
    RunnerProcess runner;
    runner.ok("connect_cockatrice", profile(session, "tcp"));
    runner.ok("login_cockatrice", {{"credentials", {{"userName", "guest"}}}});

    // The probe publishes its own summary and the "reachable" phase and clears the authenticated
    // user, while the existing session keeps working.
    const auto summary = runner.ok("probe_cockatrice", profile(probed, "tcp"));
    EXPECT_EQ(keys_of(summary), summary_keys);
    EXPECT_EQ(summary["serverName"], "Probed");
    auto status = runner.ok("cockatrice_connection_status");
    EXPECT_EQ(status["phase"], "reachable");
    EXPECT_EQ(status["lastServer"], summary);
    EXPECT_EQ(status["authenticatedUser"], nullptr);
    // A probe sends no command to the probed server.
    EXPECT_TRUE(probed.received().empty());

    EXPECT_EQ(runner.ok("list_cockatrice_rooms").size(), 2u);  // the session still answers
    EXPECT_EQ(runner.ok_text("disconnect_cockatrice"), "null");
    status = runner.ok("cockatrice_connection_status");
    EXPECT_EQ(status["phase"], "offline");
    // After the disconnect, the last server is the probed one, since the probe replaced it.
    EXPECT_EQ(status["lastServer"]["serverName"], "Probed");

    // A probe of a port nobody listens on publishes the failure.
    const std::uint16_t closed_port = [] {
        // Binds port 0 to obtain a free ephemeral port. The acceptor closes when the lambda
        // returns, leaving that port with no listener.
        boost::asio::io_context io;
        boost::asio::ip::tcp::acceptor a(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
        return a.local_endpoint().port();
    }();
    // A failed probe yields an error whose text starts with the host and port; the status then
    // shows it as lastError with the "error" phase.
    const auto refused = runner.error("probe_cockatrice", {{"profile", {"127.0.0.1", closed_port, "tcp"}}});
    EXPECT_TRUE(refused.starts_with("could not connect to 127.0.0.1:" + std::to_string(closed_port))) << refused;
    status = runner.ok("cockatrice_connection_status");
    EXPECT_EQ(status["phase"], "error");
    EXPECT_EQ(status["lastError"], refused);
}

TEST(Runner, AStaleSessionHandleAnswersThatTheSessionClosed) {
    // The server drops the connection right after answering the login.
    FakeServer server(Wire::tcp, identification(), [](const CommandContainer& c) {
        auto reply = full_server(c);
        // The reply carries the close flag only for the login, so the server drops the connection
        // after answering it.
        reply.close = !c.session_command.empty() && c.session_command[0].login;
        return reply;
    });
    RunnerProcess runner;
    runner.ok("connect_cockatrice", profile(server, "tcp"));
    runner.ok("login_cockatrice", {{"credentials", {{"userName", "guest"}}}});
    // The session notices the closed connection by itself and publishes it; its handle stays in place.
    std::string phase = "authenticated";
    // Polls up to 2000 times until the session's own notice of the closed connection moves the
    // phase away from "authenticated".
    for (int i = 0; i < 2000 && phase == "authenticated"; ++i) phase = runner.ok("cockatrice_connection_status")["phase"];
    EXPECT_EQ(phase, "error");

    const struct {
        const char* cmd;
        json args;
    } calls[] = {
        {"login_cockatrice", {{"credentials", {"alice"}}}},
        {"list_cockatrice_rooms", json::object()},
        {"register_cockatrice_account", {{"registration", {"bob", "pw"}}}},
        {"activate_cockatrice_account", {{"activation", {"bob", "t"}}}},
        {"join_cockatrice_room", {{"roomId", 1}}},
        {"leave_cockatrice_room", {{"roomId", 1}}},
        {"send_cockatrice_room_message", {{"roomId", 1}, {"message", "hi"}}},
        {"join_cockatrice_game", {{"roomId", 1}, {"gameId", 0}, {"password", ""}, {"spectator", false}}},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.cmd);
        // Every session command answers that the session closed, not that there is none, because
        // the handle is still held.
        EXPECT_EQ(runner.error(c.cmd, c.args), session_closed);
    }
    EXPECT_EQ(runner.ok_text("disconnect_cockatrice"), "null");
    // Disconnecting drops the stale handle, so the answer becomes the one for no session.
    EXPECT_EQ(runner.error("list_cockatrice_rooms"), no_session);
}

TEST(Runner, CommandsInFlightAreAnsweredInTheOrderTheyFinish) {
    // The server holds its answer to the room join until an activation comes in; meanwhile a room
    // list asked for later is answered at once.
    std::vector<ServerMessage> held;
    // Set by the server handler when the room join arrives, so the test can wait for it.
    std::promise<void> join_arrived;
    FakeServer server(Wire::tcp, identification(), [&](const CommandContainer& c) {
        auto reply = full_server(c);
        if (!c.session_command.empty() && c.session_command[0].join_room) {
            // The join's messages are stored instead of sent, and the empty reply sends nothing.
            // `held` is captured by reference and outlives the handler calls.
            held = std::move(reply.messages);
            join_arrived.set_value();
            return ServerReply{};
        }
        // The held join answer goes out right after the activation's own answer.
        if (!c.session_command.empty() && c.session_command[0].activate)
            reply.messages.insert(reply.messages.end(), held.begin(), held.end());
        return reply;
    });
    RunnerProcess runner;
    runner.ok("connect_cockatrice", profile(server, "tcp"));
    runner.ok("login_cockatrice", {{"credentials", {{"userName", "guest"}}}});
    // start returns the id without waiting for the answer.
    const int join = runner.start("join_cockatrice_room", {{"roomId", 1}});
    // Each line is a task of its own, so the list is asked for only once the join is at the server.
    ASSERT_EQ(join_arrived.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
    const int list = runner.start("list_cockatrice_rooms");
    // The first answer must be the room list, because the join is still held. value_or("{}") turns
    // a missing line into an empty object, which then fails the id check instead of throwing.
    const auto first = json::parse(runner.next_line().value_or("{}"));
    EXPECT_EQ(first.value("id", 0), list);
    EXPECT_EQ(first.value("ok", json()).size(), 2u);

    // The activation releases the held join, so the next two lines are these two answers in either
    // order, collected by id.
    const int activation = runner.start("activate_cockatrice_account", {{"activation", {"bob", "t"}}});
    std::map<int, json> rest;
    for (int i = 0; i < 2; ++i) {
        const auto line = json::parse(runner.next_line().value_or("{}"));
        rest[line.value("id", 0)] = line;
    }
    ASSERT_TRUE(rest.contains(join) && rest.contains(activation));
    EXPECT_EQ(rest[join]["ok"]["room"]["name"], "Lobby");
    EXPECT_EQ(rest[activation]["ok"]["userName"], "bob");
}

TEST(Runner, SelfTestMalformedLinesAndTheEndOfInput) {
    RunnerProcess runner;
    // Each malformed line gets one error answer, in input order. The id is echoed when one could
    // be read and is null otherwise.
    runner.send("not json");
    runner.send("[1, 2]");
    // An empty line gets no answer at all: the next answer after the array's belongs to id "a".
    runner.send("");
    runner.send(R"({"id": "a", "args": {}})");
    // The id is echoed exactly as given, even when it is an object.
    runner.send(R"({"id": {"n": 1}, "cmd": 5})");
    // Arguments given as an array are rejected, with the line's id.
    runner.send(R"({"id": 6, "cmd": "cockatrice_connection_status", "args": []})");
    runner.send(R"({"id": 7, "cmd": "cockatrice_live_game", "args": {}})");
    // Command names are matched case-sensitively.
    runner.send(R"({"id": 8, "cmd": "Cockatrice_connection_status"})");
    EXPECT_EQ(runner.next_line(), R"x({"id":null,"error":"malformed line: not valid JSON (at byte 2)"})x");
    EXPECT_EQ(runner.next_line(),
              R"({"id":null,"error":"malformed line: expected a JSON object with \"id\", \"cmd\" and \"args\""})");
    EXPECT_EQ(runner.next_line(), R"({"id":"a","error":"malformed line: \"cmd\" must be a text"})");
    EXPECT_EQ(runner.next_line(), R"({"id":{"n":1},"error":"malformed line: \"cmd\" must be a text"})");
    EXPECT_EQ(runner.next_line(), R"({"id":6,"error":"malformed line: \"args\" must be an object"})");
    EXPECT_EQ(runner.next_line(), R"({"id":7,"error":"Command cockatrice_live_game not found"})");
    EXPECT_EQ(runner.next_line(), R"({"id":8,"error":"Command Cockatrice_connection_status not found"})");

    // The self-test needs no server; the input ends while it runs, and its answer still comes.
    runner.send(R"({"id": 9, "cmd": "cockatrice_protocol_self_test", "args": {"ignored": 1}})");
    runner.send(R"({"id": 10, "cmd": "cockatrice_connection_status"})");
    // The input is closed while the self-test may still run; the runner answers both lines before
    // it exits.
    runner.close_input();
    std::map<int, ordered_json> answers;
    // next_line returns nothing once the runner has ended its output, which ends the loop.
    while (auto line = runner.next_line()) {
        auto answer = ordered_json::parse(*line);
        answers[answer["id"].get<int>()] = answer;
    }
    EXPECT_EQ(runner.wait_exit(), 0);
    ASSERT_EQ(answers.size(), 2u);
    const auto& summary = answers[9]["ok"];
    EXPECT_EQ(keys_of(summary), summary_keys);
    EXPECT_EQ(summary["host"], "127.0.0.1");
    EXPECT_EQ(summary["transport"], "tcp");
    EXPECT_EQ(summary["compatible"], true);
    EXPECT_EQ(summary["supportsPasswordHash"], true);
    // The self-test leaves the connection status untouched: still offline, with no last server.
    EXPECT_EQ(answers[10].dump(),
              R"({"id":10,"ok":{"phase":"offline","lastError":null,"lastServer":null,"authenticatedUser":null}})");
}

}  // namespace
}  // namespace quillmere::bridge::test
