// Reading command arguments: the error texts the page receives, the order in which arguments and
// record members are read, and the records the readers make.

#include "bridge/argument_reader.hpp"
#include "bridge/command_arguments.hpp"
#include "call.hpp"

#include <gtest/gtest.h>

namespace quillmere::bridge::test {
namespace {

using cockatrice::ServerProfile;
using cockatrice::TransportPreference;
using nlohmann::json;

// invalid("roomId", "join_cockatrice_room", "x") gives "invalid args `roomId` for command
// `join_cockatrice_room`: x".
std::string invalid(const char* key, const char* command, std::string_view reader) {
    return "invalid args `" + std::string(key) + "` for command `" + command + "`: " + std::string(reader);
}

// Each case goes through the command dispatcher, and its error text is compared exactly. An absent
// key is reported by the command, with the key spelled as the table has it, so "roomid" does not
// count as "roomId". The found-part of a type error writes strings quoted with escapes, integers
// in backticks, and floats with a decimal point. For example, 1e3 prints as `1000.0`, and a number
// beyond 64 bits is read as a float.
TEST(Arguments, EachFailureHasItsText) {
    // How the readers name the expected integer types: u16 for the port, u32 for a room id, i32
    // for a game id.
    const std::string u16 = "an unsigned 16-bit integer";
    const std::string u32 = "an unsigned 32-bit integer";
    const std::string i32 = "a signed 32-bit integer";
    // The variants are lower case only, so "WSS" counts as unknown, just as "tls" does.
    const std::string variants = "one of `auto`, `tcp`, `ws`, `wss`";
    // 254 one-byte characters: one byte over the 253-byte limit.
    const std::string long_host = R"({"profile": [")" + std::string(254, 'a') + R"(", 4747]})";
    std::string wide_host;  // 253 characters of three bytes each: 759 bytes
    // Refusing this host shows the limit counts bytes, since 253 characters would pass a character
    // count.
    for (int i = 0; i < 253; ++i) wide_host += "\u6f22";
    const std::string long_wide_host = R"({"profile": [")" + wide_host + R"(", 4747]})";
    // Only one closing dot is left out of the count.
    const std::string long_host_dot = R"({"profile": [")" + std::string(254, 'a') + R"(.", 4747]})";
    // 253 bytes plus two dots: leaving out one closing dot still counts 254 bytes, so only a
    // single closing dot is free.
    const std::string host_two_dots = R"({"profile": [")" + std::string(253, 'a') + R"(..", 4747]})";
    // Fixed texts for a host typed as part of an address. Several cases share each one, such as a
    // scheme with and without a port.
    const std::string scheme = R"(server host cannot hold a scheme: give the host without "ws://" or "wss://")";
    const std::string port = "server host cannot hold a port: give the port in the port field";
    const std::string spaces = "server host cannot hold spaces: give one host name or address";
    const std::string brackets = "server host cannot hold anything but an IPv6 address between square brackets";
    // Each case holds its trace name, the command, the arguments as JSON text, the key named in an
    // invalid-arguments text, and either the reader's message or the whole expected text.
    const struct {
        const char* what;
        const char* command;
        std::string args;
        const char* key;  // null: the text is not an invalid-arguments text
        std::string text;
    } cases[] = {
        // keys of the payload
        {"absent loose key", "join_cockatrice_room", R"({})", nullptr,
         "command join_cockatrice_room missing required key roomId"},
        {"absent record key", "connect_cockatrice", R"({"Profile": {}})", nullptr,
         "command connect_cockatrice missing required key profile"},
        {"key in other letter case", "leave_cockatrice_room", R"({"roomid": 1})", nullptr,
         "command leave_cockatrice_room missing required key roomId"},
        {"absent password of a game join", "join_cockatrice_game", R"({"roomId": 1, "gameId": 2, "spectator": false})", nullptr,
         "command join_cockatrice_game missing required key password"},
        {"absent spectator flag", "join_cockatrice_game", R"({"roomId": 1, "gameId": 2, "password": ""})", nullptr,
         "command join_cockatrice_game missing required key spectator"},
        // missing fields of records, in declaration order
        {"profile without port", "connect_cockatrice", R"({"profile": {"host": "h"}})", "profile", "missing field `port`"},
        {"empty profile: host before port", "probe_cockatrice", R"({"profile": {}})", "profile", "missing field `host`"},
        {"credentials with only a password", "login_cockatrice", R"({"credentials": {"password": "pw"}})", "credentials",
         "missing field `userName`"},
        {"registration with only a user name", "register_cockatrice_account", R"({"registration": {"userName": "u"}})",
         "registration", "missing field `password`"},
        {"activation without token", "activate_cockatrice_account", R"({"activation": {"userName": "u"}})", "activation",
         "missing field `token`"},
        // wrong types
        {"host as a number", "connect_cockatrice", R"({"profile": {"host": 7, "port": 1}})", "profile",
         "invalid type: integer `7`, expected a string"},
        {"record as a text", "connect_cockatrice", R"({"profile": "example.org:4747"})", "profile",
         "invalid type: string \"example.org:4747\", expected struct ServerProfile"},
        {"record as null", "login_cockatrice", R"({"credentials": null})", "credentials",
         "invalid type: null, expected struct LoginCredentials"},
        {"record as a number", "register_cockatrice_account", R"({"registration": 1})", "registration",
         "invalid type: integer `1`, expected struct RegistrationRequest"},
        {"record as a boolean", "activate_cockatrice_account", R"({"activation": true})", "activation",
         "invalid type: boolean `true`, expected struct ActivationRequest"},
        {"port as a text", "connect_cockatrice", R"({"profile": {"host": "h", "port": "4747"}})", "profile",
         "invalid type: string \"4747\", expected " + u16},
        {"room id as a list", "join_cockatrice_room", R"({"roomId": [1]})", "roomId", "invalid type: sequence, expected " + u32},
        {"room id as a map", "join_cockatrice_room", R"({"roomId": {}})", "roomId", "invalid type: map, expected " + u32},
        {"spectator as a text", "join_cockatrice_game", R"({"roomId": 1, "gameId": 2, "password": "", "spectator": "yes"})",
         "spectator", "invalid type: string \"yes\", expected a boolean"},
        {"spectator as a number", "join_cockatrice_game", R"({"roomId": 1, "gameId": 2, "password": "", "spectator": 1})",
         "spectator", "invalid type: integer `1`, expected a boolean"},
        {"message as a number", "send_cockatrice_room_message", R"({"roomId": 1, "message": 5})", "message",
         "invalid type: integer `5`, expected a string"},
        {"a quoted text in the found-part is escaped", "join_cockatrice_room", R"({"roomId": "a\"b\\c\n"})", "roomId",
         "invalid type: string \"a\\\"b\\\\c\\n\", expected " + u32},
        // null is a wrong type for every argument
        {"null room id", "join_cockatrice_room", R"({"roomId": null})", "roomId", "invalid type: null, expected " + u32},
        {"null game password", "join_cockatrice_game", R"({"roomId": 1, "gameId": 2, "password": null, "spectator": false})",
         "password", "invalid type: null, expected a string"},
        {"null spectator", "join_cockatrice_game", R"({"roomId": 1, "gameId": 2, "password": "", "spectator": null})",
         "spectator", "invalid type: null, expected a boolean"},
        {"null message", "send_cockatrice_room_message", R"({"roomId": 1, "message": null})", "message",
         "invalid type: null, expected a string"},
        {"null host", "connect_cockatrice", R"({"profile": {"host": null, "port": 1}})", "profile",
         "invalid type: null, expected a string"},
        {"null optional field", "login_cockatrice", R"({"credentials": {"userName": "u", "password": null}})", "credentials",
         "invalid type: null, expected a string"},
        // the array form
        {"profile array of one", "connect_cockatrice", R"({"profile": ["h"]})", "profile",
         "invalid length 1, expected struct ServerProfile with 3 elements"},
        {"profile array of four", "connect_cockatrice", R"({"profile": ["h", 1, "tcp", 0]})", "profile",
         "invalid length 4, expected fewer elements in array"},
        {"empty credentials array", "login_cockatrice", R"({"credentials": []})", "credentials",
         "invalid length 0, expected struct LoginCredentials with 2 elements"},
        {"credentials array of three", "login_cockatrice", R"({"credentials": ["u", "p", "x"]})", "credentials",
         "invalid length 3, expected fewer elements in array"},
        {"activation array of one", "activate_cockatrice_account", R"({"activation": ["u"]})", "activation",
         "invalid length 1, expected struct ActivationRequest with 2 elements"},
        {"registration array of one", "register_cockatrice_account", R"({"registration": ["u"]})", "registration",
         "invalid length 1, expected struct RegistrationRequest with 5 elements"},
        {"registration array of six", "register_cockatrice_account", R"({"registration": ["u", "p", "", "", "", ""]})",
         "registration", "invalid length 6, expected fewer elements in array"},
        {"an element is read before the length counts", "connect_cockatrice", R"({"profile": [7]})", "profile",
         "invalid type: integer `7`, expected a string"},
        {"an element's wrong type", "connect_cockatrice", R"({"profile": ["h", -1]})", "profile",
         "invalid value: integer `-1`, expected " + u16},
        // transport preference
        {"transport in capitals", "connect_cockatrice", R"({"profile": {"host": "h", "port": 1, "transport": "WSS"}})", "profile",
         "unknown variant `WSS`, expected " + variants},
        {"unknown transport in the array form", "probe_cockatrice", R"({"profile": ["h", 1, "tls"]})", "profile",
         "unknown variant `tls`, expected " + variants},
        {"transport map with two keys", "connect_cockatrice",
         R"({"profile": {"host": "h", "port": 1, "transport": {"tcp": null, "ws": null}}})", "profile",
         "invalid value: map, expected map with a single key"},
        {"empty transport map", "connect_cockatrice", R"({"profile": {"host": "h", "port": 1, "transport": {}}})", "profile",
         "invalid value: map, expected map with a single key"},
        {"transport map with an unknown key", "connect_cockatrice",
         R"({"profile": {"host": "h", "port": 1, "transport": {"tls": null}}})", "profile",
         "unknown variant `tls`, expected " + variants},
        {"transport map whose value is not null", "connect_cockatrice",
         R"({"profile": {"host": "h", "port": 1, "transport": {"wss": true}}})", "profile",
         "invalid type: boolean `true`, expected unit"},
        {"transport null", "connect_cockatrice", R"({"profile": {"host": "h", "port": 1, "transport": null}})", "profile",
         "invalid type: null, expected string or map"},
        {"transport as a number", "connect_cockatrice", R"({"profile": {"host": "h", "port": 1, "transport": 3}})", "profile",
         "invalid type: integer `3`, expected string or map"},
        {"transport as a list", "connect_cockatrice", R"({"profile": {"host": "h", "port": 1, "transport": ["wss"]}})", "profile",
         "invalid type: sequence, expected string or map"},
        // integers out of range and floats
        {"port 70000", "connect_cockatrice", R"({"profile": {"host": "h", "port": 70000}})", "profile",
         "invalid value: integer `70000`, expected " + u16},
        {"port 65536", "connect_cockatrice", R"({"profile": {"host": "h", "port": 65536}})", "profile",
         "invalid value: integer `65536`, expected " + u16},
        {"port -1", "connect_cockatrice", R"({"profile": {"host": "h", "port": -1}})", "profile",
         "invalid value: integer `-1`, expected " + u16},
        {"room id 2^32", "join_cockatrice_room", R"({"roomId": 4294967296})", "roomId",
         "invalid value: integer `4294967296`, expected " + u32},
        {"room id -1", "join_cockatrice_room", R"({"roomId": -1})", "roomId", "invalid value: integer `-1`, expected " + u32},
        {"room id 3.0", "join_cockatrice_room", R"({"roomId": 3.0})", "roomId",
         "invalid type: floating point `3.0`, expected " + u32},
        {"room id 1.5", "leave_cockatrice_room", R"({"roomId": 1.5})", "roomId",
         "invalid type: floating point `1.5`, expected " + u32},
        {"room id with an exponent", "leave_cockatrice_room", R"({"roomId": 1e3})", "roomId",
         "invalid type: floating point `1000.0`, expected " + u32},
        {"a small float", "leave_cockatrice_room", R"({"roomId": -2.5e-7})", "roomId",
         "invalid type: floating point `-0.00000025`, expected " + u32},
        {"an integer beyond 64 bits reads as a float", "leave_cockatrice_room", R"({"roomId": 18446744073709551616})", "roomId",
         "invalid type: floating point `18446744073709552000.0`, expected " + u32},
        {"game id 2^31", "join_cockatrice_game", R"({"roomId": 1, "gameId": 2147483648, "password": "", "spectator": false})",
         "gameId", "invalid value: integer `2147483648`, expected " + i32},
        {"game id below -2^31", "join_cockatrice_game",
         R"({"roomId": 1, "gameId": -2147483649, "password": "", "spectator": false})", "gameId",
         "invalid value: integer `-2147483649`, expected " + i32},
        {"game id 2.0", "join_cockatrice_game", R"({"roomId": 1, "gameId": 2.0, "password": "", "spectator": false})", "gameId",
         "invalid type: floating point `2.0`, expected " + i32},
        // hosts refused before anything connects; white space around them is the connection's to trim
        {"a host with a NUL inside", "connect_cockatrice", R"({"profile": {"host": "127.0.0.1\u0000.evil", "port": 4747}})",
         "profile", "server host cannot hold control characters"},
        {"a host with a line break inside", "probe_cockatrice", R"({"profile": {"host": " exa\nmple.org ", "port": 1}})",
         "profile", "server host cannot hold control characters"},
        {"a host with DEL", "connect_cockatrice", R"({"profile": ["example.org\u007f", 1]})", "profile",
         "server host cannot hold control characters"},
        {"a host with a C1 control", "connect_cockatrice", R"({"profile": ["exa\u009bmple.org", 1]})", "profile",
         "server host cannot hold control characters"},
        {"a host longer than a DNS name", "connect_cockatrice", long_host, "profile",
         "server host cannot be longer than 253 bytes"},
        {"253 characters of 759 bytes", "connect_cockatrice", long_wide_host, "profile",
         "server host cannot be longer than 253 bytes"},
        {"254 bytes and a closing dot", "connect_cockatrice", long_host_dot, "profile",
         "server host cannot be longer than 253 bytes"},
        {"253 bytes and two closing dots", "connect_cockatrice", host_two_dots, "profile",
         "server host cannot be longer than 253 bytes"},
        // names with an empty label; one closing dot (the root's) is allowed
        {"the root's dot alone", "connect_cockatrice", R"({"profile": [" . ", 4747]})", "profile",
         "server host cannot hold an empty label"},
        {"two dots", "connect_cockatrice", R"({"profile": ["..", 4747]})", "profile", "server host cannot hold an empty label"},
        {"two closing dots", "probe_cockatrice", R"({"profile": ["a..", 4747]})", "profile",
         "server host cannot hold an empty label"},
        {"a leading dot", "connect_cockatrice", R"({"profile": [".a", 4747]})", "profile",
         "server host cannot hold an empty label"},
        {"two dots inside", "connect_cockatrice", R"({"profile": {"host": "example..org", "port": 1}})", "profile",
         "server host cannot hold an empty label"},
        // invisible characters that make the host shown differ from the host connected to
        {"a right-to-left override", "connect_cockatrice", R"({"profile": ["evil\u202egro.elpmaxe", 1]})", "profile",
         "server host cannot hold format characters"},
        {"a left-to-right isolate", "probe_cockatrice", R"({"profile": ["\u2066example.org", 1]})", "profile",
         "server host cannot hold format characters"},
        {"a left-to-right mark", "connect_cockatrice", R"({"profile": ["example.org\u200e", 1]})", "profile",
         "server host cannot hold format characters"},
        {"a zero-width space", "connect_cockatrice", R"({"profile": ["exam\u200bple.org", 1]})", "profile",
         "server host cannot hold format characters"},
        {"a byte order mark", "connect_cockatrice", R"({"profile": ["\ufeffexample.org", 1]})", "profile",
         "server host cannot hold format characters"},
        {"a soft hyphen", "connect_cockatrice", R"({"profile": ["exam\u00adple.org", 1]})", "profile",
         "server host cannot hold format characters"},
        {"a line separator", "connect_cockatrice", R"({"profile": ["example.org\u2028x", 1]})", "profile",
         "server host cannot hold format characters"},
        {"a paragraph separator", "connect_cockatrice", R"({"profile": ["example.org\u2029x", 1]})", "profile",
         "server host cannot hold format characters"},
        {"a tag character beyond the first plane", "connect_cockatrice", R"({"profile": ["example.org\udb40\udc41", 1]})",
         "profile", "server host cannot hold format characters"},
        // default-ignorable code points that are not format characters: drawn as nothing all the same
        {"a combining grapheme joiner", "connect_cockatrice", R"({"profile": ["exam\u034fple.org", 1]})", "profile",
         "server host cannot hold format characters"},
        {"a Hangul choseong filler", "connect_cockatrice", R"({"profile": ["\u115fexample.org", 1]})", "profile",
         "server host cannot hold format characters"},
        {"a Hangul jungseong filler", "connect_cockatrice", R"({"profile": ["exa\u1160mple.org", 1]})", "profile",
         "server host cannot hold format characters"},
        {"a Mongolian variation selector", "connect_cockatrice", R"({"profile": ["example\u180b.org", 1]})", "profile",
         "server host cannot hold format characters"},
        {"a Hangul filler", "probe_cockatrice", R"({"profile": ["example.org\u3164", 1]})", "profile",
         "server host cannot hold format characters"},
        {"variation selector 16", "connect_cockatrice", R"({"profile": ["\u2665\ufe0f.example", 1]})", "profile",
         "server host cannot hold format characters"},
        {"a halfwidth Hangul filler", "connect_cockatrice", R"({"profile": ["exam\uffa0ple.org", 1]})", "profile",
         "server host cannot hold format characters"},
        {"variation selector 17", "connect_cockatrice", R"({"profile": ["example.org\udb40\udd00", 1]})", "profile",
         "server host cannot hold format characters"},
        {"the last default-ignorable code point", "connect_cockatrice", R"({"profile": ["example.org\udb43\udfff", 1]})",
         "profile", "server host cannot hold format characters"},
        {"the host is read before the port", "probe_cockatrice", R"({"profile": {"port": -1, "host": "a\u0000"}})", "profile",
         "server host cannot hold control characters"},
        // a host written as part of an address, or with a label DNS cannot carry: each says what to type
        {"a scheme", "connect_cockatrice", R"({"profile": ["ws://a.b", 4747]})", "profile", scheme},
        {"a secure scheme with a port", "probe_cockatrice", R"({"profile": ["wss://a.b:443", 443]})", "profile", scheme},
        {"a port", "connect_cockatrice", R"({"profile": ["a:4747", 4747]})", "profile", port},
        {"a port after an IPv4 address", "connect_cockatrice", R"({"profile": ["127.0.0.1:4747", 4747]})", "profile", port},
        {"a port after a bracketed IPv6 address", "connect_cockatrice", R"({"profile": ["[::1]:4747", 4747]})", "profile", port},
        {"a path", "connect_cockatrice", R"({"profile": ["a/b", 4747]})", "profile",
         "server host cannot hold a slash: give the host alone, without a path"},
        {"a space", "connect_cockatrice", R"({"profile": [" a b ", 4747]})", "profile", spaces},
        {"a no-break space", "connect_cockatrice", R"({"profile": ["a\u00a0b", 4747]})", "profile", spaces},
        {"a name between square brackets", "connect_cockatrice", R"({"profile": ["[example.org]", 4747]})", "profile", brackets},
        {"an IPv4 address between square brackets", "connect_cockatrice", R"({"profile": ["[127.0.0.1]", 4747]})", "profile",
         brackets},
        {"an unclosed square bracket", "connect_cockatrice", R"({"profile": ["[::1", 4747]})", "profile", brackets},
        {"a label of 64 bytes", "connect_cockatrice", R"({"profile": [")" + std::string(64, 'a') + R"(.example", 1]})", "profile",
         "server host cannot hold a label longer than 63 bytes"},
        {"a last label of 64 bytes before the root's dot", "connect_cockatrice",
         R"({"profile": ["example.)" + std::string(64, 'a') + R"(.", 1]})", "profile",
         "server host cannot hold a label longer than 63 bytes"},
    };
    // One offline connection serves every case. Each expected text comes from reading or checking
    // the arguments.
    const CockatriceConnectionState connection;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases with a key get the full invalid-arguments wrapper. Missing-key texts are compared
        // as given.
        const std::string expected = c.key ? invalid(c.key, c.command, c.text) : c.text;
        EXPECT_EQ(error_of(call(connection, c.command, c.args)), expected);
    }
}

// A bytes payload has no keys. A command that takes arguments refuses it and names its first
// required key. join_cockatrice_game and send_cockatrice_room_message both name roomId, their
// first argument.
TEST(Arguments, RawBytesCannotCarryAnArgument) {
    const CockatriceConnectionState connection;
    const struct {
        const char* command;
        const char* key;
    } cases[] = {{"join_cockatrice_room", "roomId"},         {"connect_cockatrice", "profile"},
                 {"login_cockatrice", "credentials"},        {"join_cockatrice_game", "roomId"},
                 {"send_cockatrice_room_message", "roomId"}, {"register_cockatrice_account", "registration"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // The text names the command and the key, and says that a bytes payload was used.
        EXPECT_EQ(error_of(call_payload(connection, c.command, RawPayload{{1, 2, 3}})),
                  "command " + std::string(c.command) + " expected a value for key " + c.key +
                      " but the IPC call used a bytes payload");
    }
    // Commands without arguments take any payload.
    const auto status = call_payload(connection, "cockatrice_connection_status", RawPayload{{0x7b, 0x7d}});
    // Both the call's result and the answer inside it must be present before the text is read.
    ASSERT_TRUE(status && *status);
    // An untouched connection: phase offline, and the other three fields null.
    EXPECT_EQ(**status, R"({"phase":"offline","lastError":null,"lastServer":null,"authenticatedUser":null})");
}

// When arguments hold several faults, the order of reading decides which fault is reported. A
// record's present keys are read before absent fields are named, so a bad value wins over an
// absent field. Present keys are visited in byte order of their names, not in the order written.
// Keys that name no field are passed over without a type check. A command's own arguments are read
// in its table's order. A repeated key keeps its later value. Checks on meaning, such as a
// negative game id, come only after every argument is read.
TEST(Arguments, ReadingOrder) {
    const CockatriceConnectionState connection;
    const struct {
        const char* what;
        const char* command;
        const char* args;
        std::string answer;
    } cases[] = {
        {"a bad value beats a missing field", "connect_cockatrice", R"({"profile": {"port": 70000}})",
         invalid("profile", "connect_cockatrice", "invalid value: integer `70000`, expected an unsigned 16-bit integer")},
        {"a bad value beats a missing field after it", "login_cockatrice", R"({"credentials": {"password": 1}})",
         invalid("credentials", "login_cockatrice", "invalid type: integer `1`, expected a string")},
        {"of two bad values the first key in byte order is reported", "connect_cockatrice",
         R"({"profile": {"transport": "udp", "port": 65536, "host": 7}})",
         invalid("profile", "connect_cockatrice", "invalid type: integer `7`, expected a string")},
        {"port before transport", "connect_cockatrice", R"({"profile": {"transport": "udp", "port": "p", "host": "h"}})",
         invalid("profile", "connect_cockatrice", "invalid type: string \"p\", expected an unsigned 16-bit integer")},
        {"password sorts before realName", "register_cockatrice_account",
         R"({"registration": {"userName": "u", "realName": 1, "password": 2}})",
         invalid("registration", "register_cockatrice_account", "invalid type: integer `2`, expected a string")},
        {"keys that name no field are skipped unchecked", "connect_cockatrice",
         R"({"profile": {"Host": 1, "hostname": null, "host": "h"}})",
         invalid("profile", "connect_cockatrice", "missing field `port`")},
        {"arguments in the table's order: roomId before gameId", "join_cockatrice_game", R"({})",
         "command join_cockatrice_game missing required key roomId"},
        {"roomId before password", "join_cockatrice_game", R"({"gameId": 1, "spectator": true})",
         "command join_cockatrice_game missing required key roomId"},
        {"gameId read before password", "join_cockatrice_game", R"({"roomId": 1, "gameId": 1.5})",
         invalid("gameId", "join_cockatrice_game", "invalid type: floating point `1.5`, expected a signed 32-bit integer")},
        {"roomId before message", "send_cockatrice_room_message", R"({"message": null, "roomId": -1})",
         invalid("roomId", "send_cockatrice_room_message", "invalid value: integer `-1`, expected an unsigned 32-bit integer")},
        {"a repeated key: the later value counts", "leave_cockatrice_room", R"({"roomId": -1, "roomId": 5})",
         std::string(no_session)},
        {"extra keys are ignored", "list_cockatrice_rooms", R"({"roomId": "x", "profile": null})", std::string(no_session)},
        {"a negative game id is refused after every argument is read", "join_cockatrice_game",
         R"({"roomId": 1, "gameId": -1, "password": "", "spectator": false})", "Game ID cannot be negative."},
    };
    // Cases that get past reading reach the no_session text, which shows the arguments themselves
    // were accepted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(error_of(call(connection, c.command, c.args)), c.answer);
    }
}

// Records are read directly from JSON values, in object or array form. The array form takes fields
// in declaration order and may leave out trailing optional ones, so a transport left out reads as
// Auto. Values are kept as given, with no trimming or case folding. That is why an empty host,
// port 0 and surrounding white space all read here.
TEST(Arguments, RecordsReadFromEitherForm) {
    const struct {
        const char* what;
        const char* json;
        ServerProfile profile;
    } profiles[] = {
        {"object without transport",
         R"({"host": "example.org", "port": 4748})",
         {"example.org", 4748, TransportPreference::Auto}},
        {"array of two", R"(["example.org", 4748])", {"example.org", 4748, TransportPreference::Auto}},
        {"array of three", R"(["example.org", 4748, "wss"])", {"example.org", 4748, TransportPreference::Wss}},
        {"transport as a map", R"({"host": "h", "port": 1, "transport": {"tcp": null}})", {"h", 1, TransportPreference::Tcp}},
        {"transport ws", R"({"host": "h", "port": 65535, "transport": "ws"})", {"h", 65535, TransportPreference::Ws}},
        {"empty host and port 0 read; the connection refuses them later",
         R"({"host": "", "port": 0})",
         {"", 0, TransportPreference::Auto}},
        {"texts are kept as given",
         R"({"host": "  Example.ORG ", "port": 1, "extra": [1, 2]})",
         {"  Example.ORG ", 1, TransportPreference::Auto}},
        {"white space around a host is not a control character",
         R"({"host": "\texample.org\r\n", "port": 1})",
         {"\texample.org\r\n", 1, TransportPreference::Auto}},
    };
    for (const auto& c : profiles) {
        SCOPED_TRACE(c.what);
        json value = json::parse(c.json);
        auto profile = read_server_profile(value);
        // The error text is printed on failure, so a refused profile shows why.
        ASSERT_TRUE(profile) << profile.error();
        EXPECT_EQ(*profile, c.profile);
    }
    // The longest host a DNS name allows (with or without the closing dot), and address literals.
    std::string longest =
        std::string(63, 'a') + "." + std::string(63, 'b') + "." + std::string(63, 'c') + "." + std::string(61, 'd');
    // Four labels of 63, 63, 63 and 61 bytes joined by three dots make 253 bytes, the largest
    // accepted, and the added closing dot is not counted. Address literals pass as well: IPv4 even
    // with a closing dot, and IPv6 bare or between brackets, where the colons are not read as a
    // port.
    const std::string hosts[] = {longest, longest + ".", "127.0.0.1", "127.0.0.1.", "::1", "[::1]", "[fe80::1:2]"};
    for (const std::string& host : hosts) {
        SCOPED_TRACE(host);
        // The object form with port 1 leaves the host alone to decide the result.
        json value = {{"host", host}, {"port", 1}};
        const auto profile = read_server_profile(value);
        ASSERT_TRUE(profile) << profile.error();
        // The host comes back unchanged; brackets and the closing dot are kept.
        EXPECT_EQ(profile->host, host);
    }

    // Only userName is given. The password of login credentials is optional, unlike the required
    // fields of registration and activation.
    json guest = json::parse(R"({"userName": "alice"})");
    auto credentials = read_login_credentials(guest);
    ASSERT_TRUE(credentials) << credentials.error();
    EXPECT_EQ(credentials->userName, "alice");
    // An absent password reads as empty.
    EXPECT_TRUE(credentials->password.empty());

    // Array form of two: userName, then password. Email, country and realName are left out and
    // read as empty.
    json registration = json::parse(R"(["bob", " pw "])");
    auto request = read_registration_request(registration);
    ASSERT_TRUE(request) << request.error();
    // The spaces around the password are kept.
    EXPECT_EQ(request->password.view(), " pw ");
    EXPECT_EQ(request->email, "");
    EXPECT_EQ(request->country, "");
    EXPECT_EQ(request->realName, "");

    // Object keys may come in any order; token comes first here.
    json activation = json::parse(R"({"token": "T0K", "userName": "carol"})");
    auto activate = read_activation_request(activation);
    ASSERT_TRUE(activate) << activate.error();
    EXPECT_EQ(activate->userName, "carol");
    EXPECT_EQ(activate->token, "T0K");

    // Limits of each reader: the largest u32, the smallest i32, and -0, which reads as 0 for u16.
    EXPECT_EQ(read_u32(json::parse("4294967295")), 4294967295u);
    // Written as -2147483647 - 1 because the literal 2147483648 does not fit in int, so
    // -2147483648 would not be an int expression.
    EXPECT_EQ(read_i32(json::parse("-2147483648")), -2147483647 - 1);
    EXPECT_EQ(read_u16(json::parse("-0")), 0u);
}

// Reading a password takes the text out of the JSON and leaves an empty string. wipe_payload
// empties string values at any depth and zeroes a bytes payload.
TEST(Arguments, APasswordIsMovedOutOfThePayloadAndThePayloadIsWiped) {
    json value = json::parse(R"({"userName": "alice", "password": "a password longer than the inline buffer"})");
    auto credentials = read_login_credentials(value);
    ASSERT_TRUE(credentials);
    EXPECT_EQ(credentials->password.view(), "a password longer than the inline buffer");
    // The empty string left behind shows the text was moved out rather than copied.
    EXPECT_EQ(value["password"], "");  // moved, not copied

    CommandPayload payload(json::parse(
        R"({"credentials": {"userName": "alice", "password": "hunter2"}, "x": [["deep", {"k": "secret"}]], "n": 1})"));
    // Keys and numbers stay. Each string value is emptied, including those inside nested arrays
    // and objects.
    wipe_payload(payload);
    const auto& tree = std::get<json>(payload);
    // dump writes keys in sorted order, so "n" comes before "x".
    EXPECT_EQ(tree.dump(), R"({"credentials":{"password":"","userName":""},"n":1,"x":[["",{"k":""}]]})");

    CommandPayload bytes(RawPayload{{'p', 'w'}});
    wipe_payload(bytes);
    // The bytes are overwritten with zeros in place, and their count stays at two.
    EXPECT_EQ(std::get<RawPayload>(bytes).bytes, (std::vector<std::uint8_t>{0, 0}));

    // A payload nested far deeper than any call stack could follow is wiped all the same.
    std::string deep(200000, '[');
    // 200000 nested arrays around one string.
    deep += "\"s\"" + std::string(200000, ']');
    CommandPayload nested(json::parse(deep));
    // Nothing is checked after the wipe: the case passes when the wipe returns at this depth.
    wipe_payload(nested);
}

}  // namespace
}  // namespace quillmere::bridge::test
