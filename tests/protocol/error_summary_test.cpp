/*
 * Checks the text each CockatriceError alternative turns into, how build_server_summary reads a
 * server identification event, and the helpers that choose a transport, build a WebSocket URL and
 * trim a host. Each test walks a table of cases under SCOPED_TRACE, so a failure names the case
 * that broke. The summary test passes fixed send and receive times, so the reported latency is
 * exact and can be checked to the millisecond.
 */
#include "cockatrice/protocol/cockatrice_error.hpp"
#include "cockatrice/protocol/server_host.hpp"
#include "cockatrice/protocol/server_profile.hpp"
#include "cockatrice/protocol/server_summary.hpp"

#include <gtest/gtest.h>

namespace quillmere::cockatrice {
namespace {

// The table must follow the alternatives' declaration order, because each error's variant index is
// compared with its position in the table. A new alternative therefore needs its case inserted at
// the matching place, not appended.
TEST(CockatriceErrorText, EveryVariantInOrder) {
    // The expected Protobuf text is assembled from these parts: the fixed prefix, the dotted path
    // ServerMessage.message_type, a colon, and then the reason.
    DecodeError decode{"invalid varint", {{"ServerMessage", "message_type"}}};
    struct Case {
        CockatriceError error;
        std::string text;
    };
    // The Frame case reports 16777217 bytes against the 16777216 limit. That is one byte past the
    // largest frame the frame tests accept.
    Case const cases[] = {
        {CockatriceError::EmptyHost{}, "server host cannot be empty"},
        {CockatriceError::ConnectTimeout{"h", 4747}, "connection to h:4747 timed out"},
        {CockatriceError::ConnectFailed{"127.0.0.1", 9, "Connection refused"},
         "could not connect to 127.0.0.1:9. No server is listening at this address; start Servatrice or choose a "
         "remote server. System error: Connection refused"},
        {CockatriceError::ClosedBeforeIdentification{}, "the server closed the connection before identifying itself"},
        {CockatriceError::IdentificationTimeout{}, "the server did not identify itself within the connection timeout"},
        {CockatriceError::NoSession{}, "no active server session; connect before logging in"},
        {CockatriceError::SessionClosed{}, "the server session closed before the request completed"},
        {CockatriceError::Login{"l"}, "l"},
        {CockatriceError::RoomList{"r"}, "r"},
        {CockatriceError::Registration{"g"}, "g"},
        {CockatriceError::Activation{"a"}, "a"},
        {CockatriceError::RoomAction{"x"}, "x"},
        {CockatriceError::WebSocket{"w"}, "WebSocket transport failed: w"},
        {CockatriceError::Io{"i"}, "network I/O failed: i"},
        {CockatriceError::Frame{{16'777'217, 16'777'216}},
         "invalid Cockatrice frame: incoming frame is 16777217 bytes; the configured maximum is 16777216"},
        {CockatriceError::Protobuf{decode},
         "invalid Cockatrice protobuf message: failed to decode Protobuf message: ServerMessage.message_type: invalid varint"},
        {CockatriceError::SelfTest{"the client handshake was not empty"},
         "the built-in protocol self-test failed: the client handshake was not empty"},
        {CockatriceError::UnusableHost{"server host cannot hold a port: give the port in the port field"},
         "server host cannot hold a port: give the port in the port field"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].error.index(), i);
        EXPECT_EQ(cockatrice_error_text(cases[i].error), cases[i].text);
    }
}

TEST(ServerSummary, FromIdentification) {
    using namespace std::chrono;
    // Any fixed start works here, since only the gap to the receive time passed to
    // build_server_summary matters.
    auto const start = steady_clock::time_point{} + hours(1);
    struct Case {
        const char* name;
        EventServerIdentification id;
        std::string server_name;
        std::uint32_t version;
        bool compatible;
        bool hash;
    };
    // Each record sets only what its case needs. Fields left unset stay absent, and the fallbacks
    // under test react to that absence: a missing version reads as 0.
    EventServerIdentification only14, v13, v15, opts3, opts2, empty_name;
    only14.protocol_version = 14;
    v13.protocol_version = 13;
    v15.protocol_version = 15;
    opts3.protocol_version = 14;
    // Options value 3 has bit value 1 set, which the summary reads as password-hash support. opts2
    // (value 2) lacks that bit and gives false.
    opts3.server_options = 3;
    opts3.server_name = "S";
    opts3.server_version = "2.9";
    opts2.server_options = 2;
    // Setting an empty name makes the name present, so the default must not replace it. Only an
    // absent name falls back to Cockatrice server.
    empty_name.server_name = "";
    // Compatibility needs protocol version exactly 14: both 13 and 15 fail, and so does a missing
    // version, which reads as 0.
    Case const cases[] = {
        {"only version 14", only14, "Cockatrice server", 14, true, false},
        {"version 13", v13, "Cockatrice server", 13, false, false},
        {"version 15", v15, "Cockatrice server", 15, false, false},
        {"hash bit set", opts3, "S", 14, true, true},
        {"other bits only", opts2, "Cockatrice server", 0, false, false},
        {"present empty name stays empty", empty_name, "", 0, false, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const s =
            build_server_summary("host", 4747, TransportKind::Tcp, start, c.id, start + milliseconds(1234) + microseconds(999));
        EXPECT_EQ(s.host, "host");
        EXPECT_EQ(s.port, 4747);
        EXPECT_EQ(s.transport, "tcp");
        EXPECT_EQ(s.serverName, c.server_name);
        EXPECT_EQ(s.serverVersion, c.id.server_version.value_or(""));
        EXPECT_EQ(s.protocolVersion, c.version);
        EXPECT_EQ(s.supportedProtocolVersion, 14u);
        EXPECT_EQ(s.compatible, c.compatible);
        EXPECT_EQ(s.supportsPasswordHash, c.hash);
        EXPECT_EQ(s.latencyMs, 1234u);
    }
}

TEST(ServerProfile, TransportChoiceByPort) {
    struct Case {
        TransportPreference preference;
        std::uint16_t port;
        TransportKind kind;
    };
    // With Auto the port decides: 4747 gives Tcp, 443 gives Wss, and the other ports tried here
    // (4748, 80, 8080) give Ws. An explicit preference wins over the port, as Tcp on 443 shows.
    Case const cases[] = {
        {TransportPreference::Auto, 4747, TransportKind::Tcp}, {TransportPreference::Auto, 4748, TransportKind::Ws},
        {TransportPreference::Auto, 80, TransportKind::Ws},    {TransportPreference::Auto, 8080, TransportKind::Ws},
        {TransportPreference::Auto, 443, TransportKind::Wss},  {TransportPreference::Tcp, 443, TransportKind::Tcp},
        {TransportPreference::Ws, 4747, TransportKind::Ws},    {TransportPreference::Wss, 4747, TransportKind::Wss},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.port);
        EXPECT_EQ(choose_transport(c.preference, c.port), c.kind);
    }
    EXPECT_EQ(parse_transport_preference("wss"), TransportPreference::Wss);
    // Parsing is case-sensitive: an upper-case name yields no preference at all rather than some
    // default.
    EXPECT_EQ(parse_transport_preference("WSS"), std::nullopt);
    EXPECT_EQ(transport_preference_name(TransportPreference::Auto), "auto");
}

TEST(ServerProfile, WebSocketUrl) {
    // A bare IPv6 literal gets brackets in the URL, and an already bracketed one is not bracketed
    // again. The path in each case is /servatrice.
    EXPECT_EQ(websocket_url(TransportKind::Ws, "::1", 8080), "ws://[::1]:8080/servatrice");
    EXPECT_EQ(websocket_url(TransportKind::Ws, "[::1]", 8080), "ws://[::1]:8080/servatrice");
    EXPECT_EQ(websocket_url(TransportKind::Wss, "example.org", 443), "wss://example.org:443/servatrice");
}

TEST(ServerProfile, TrimsUnicodeWhiteSpace) {
    EXPECT_EQ(trim_host("  example.org\t\n"), "example.org");
    // Non-ASCII spaces (no-break, ideographic, thin) are trimmed just like ASCII ones.
    EXPECT_EQ(trim_host("\u00A0\u3000host\u2009"), "host");
    // Only the ends are trimmed, so a space inside the host stays.
    EXPECT_EQ(trim_host(" a b "), "a b");
    // A host made only of white space, here surrounding a line separator, trims to an empty
    // string.
    EXPECT_EQ(trim_host(" \u2028 "), "");
    // A byte that is not valid UTF-8 is kept as it is, and it does not stop the trailing space
    // after it from being trimmed.
    EXPECT_EQ(trim_host("h\xFF "), "h\xFF");
}

}  // namespace
}  // namespace quillmere::cockatrice
