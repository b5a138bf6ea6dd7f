// Server hosts: the command's argument check and the connection read a host the same way, so a host
// is either refused by both with the same sentence, or looked up as the one thing a person reads.

#include "bridge/argument_reader.hpp"
#include "cockatrice/protocol/server_host.hpp"
#include "cockatrice/protocol/transport.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quillmere::bridge::test {
namespace {

using cockatrice::HostForm;
using nlohmann::json;

// The refusal sentences are spelled out in full, so the argument check, the host reader and the
// connection are each compared against the same text, character for character.
const std::string old_ipv4 =
    "server host cannot be an IPv4 address in this form: write it as four decimal numbers from 0 to 255 without leading zeros, "
    "such as 192.168.1.8";
const std::string ascii_form =
    R"(server host cannot hold letters beyond ASCII: type the name's ASCII form, its labels starting with "xn--")";
const std::string scheme = R"(server host cannot hold a scheme: give the host without "ws://" or "wss://")";
const std::string port = "server host cannot hold a port: give the port in the port field";
const std::string zone_not_link_local =
    R"(server host cannot hold a zone after an IPv6 address that is not link-local: leave out the "%" and what follows it)";
const std::string empty_zone =
    R"(server host cannot hold an empty zone after an IPv6 address: give the interface's name after the "%", or leave the "%" out)";

// The character is placed between the quotes as it is, so a backslash case produces a sentence
// holding one backslash.
std::string character(char c) {
    return std::string("server host cannot hold the character \"") + c +
           "\": a host name holds only letters, digits, hyphens, underscores and dots";
}

// What the connection makes of a profile with this host before anything reaches the network: the
// error text of a host it refuses.
std::string connection_refusal(const std::string& host) {
    // A fresh io_context per call; run returns once the single coroutine has finished.
    boost::asio::io_context io;
    std::string text = "(not refused)";
    // The profile is taken by value, so it lives in the coroutine frame. out refers to text, which
    // outlives the coroutine because io.run completes before the return.
    boost::asio::co_spawn(
        io,
        [](cockatrice::ServerProfile profile, std::string& out) -> boost::asio::awaitable<void> {
            cockatrice::ConnectOptions options;
            // A 1 ms timeout keeps a host the reader accepts from delaying the test. Port 9 is
            // only there to complete the profile.
            options.connect_timeout = std::chrono::milliseconds(1);
            auto connected = co_await cockatrice::connect_and_identify(profile, options);
            // Only an UnusableHost error is copied out. A timeout or a refused connection leaves
            // "(not refused)", which then fails the comparison for any case that expects a
            // refusal.
            if (!connected && connected.error().is<cockatrice::CockatriceError::UnusableHost>()) out = connected.error().text();
        }(cockatrice::ServerProfile{host, 9, cockatrice::TransportPreference::Tcp}, text),
        boost::asio::detached);
    io.run();
    return text;
}

TEST(ServerHost, OneReadingForTheArgumentCheckAndTheConnection) {
    // Labels of 63, 63, 63 and 61 bytes plus three dots make 253 bytes. The typed form adds the
    // root's dot on top of that.
    const std::string longest =
        std::string(63, 'a') + "." + std::string(63, 'b') + "." + std::string(63, 'c') + "." + std::string(61, 'd');
    const struct Case {
        const char* what;
        std::string typed;
        // An empty looked_up marks a case that must be refused with refusal.
        std::string looked_up;  // empty: refused
        HostForm form = HostForm::Name;
        std::string refusal = {};
        // This is set only for link-local zones, where "fe80::1%eth0" is looked up but "fe80::1"
        // is named.
        std::string name = {};  // what the certificate must name, when it is not what is looked up
    } cases[] = {
        // accepted, and looked up as written, without the white space and the root's dot
        {"a name", "example.com", "example.com"},
        {"a name with the root's dot and white space", " example.com.\t", "example.com"},
        {"localhost with the root's dot", "localhost.", "localhost"},
        {"letter case, hyphens and underscores kept", "_Srv-1.Example.ORG", "_Srv-1.Example.ORG"},
        {"the longest name", longest + ".", longest},
        {"numeric labels in a name", "1.2.3.example", "1.2.3.example"},
        {"an IPv4 address", "192.168.1.8", "192.168.1.8", HostForm::Ipv4},
        {"an IPv4 address with the root's dot", "127.0.0.1.", "127.0.0.1", HostForm::Ipv4},
        {"zeros and the highest parts", "0.0.0.0", "0.0.0.0", HostForm::Ipv4},
        {"255 in every part", "255.255.255.255", "255.255.255.255", HostForm::Ipv4},
        {"an IPv6 address", "::1", "::1", HostForm::Ipv6},
        {"an IPv6 address in square brackets", "[2001:db8::1]", "2001:db8::1", HostForm::Ipv6},
        {"an IPv4 address inside IPv6", "::ffff:192.0.2.1", "::ffff:192.0.2.1", HostForm::Ipv6},
        {"a link-local address with its interface", "[fe80::1%eth0]", "fe80::1%eth0", HostForm::Ipv6, "", "fe80::1"},
        {"a link-local address with an interface number", "fe80::a:b%2", "fe80::a:b%2", HostForm::Ipv6, "", "fe80::a:b"},
        // the resolver's older address forms reach another address than a person reads
        {"a leading zero (octal)", "010.0.0.1", "", HostForm::Name, old_ipv4},
        {"leading zeros in two parts", "192.168.001.010", "", HostForm::Name, old_ipv4},
        {"a hexadecimal part", "0x7f.0.0.1", "", HostForm::Name, old_ipv4},
        {"a hexadecimal part in capitals", "0X7F.0.0.1.", "", HostForm::Name, old_ipv4},
        {"two parts", "127.1", "", HostForm::Name, old_ipv4},
        {"one number", "2130706433", "", HostForm::Name, old_ipv4},
        {"one hexadecimal number", "0x7f000001", "", HostForm::Name, old_ipv4},
        {"a part above 255", "256.0.0.1", "", HostForm::Name, old_ipv4},
        {"five parts", "1.2.3.4.5", "", HostForm::Name, old_ipv4},
        // letters the system resolver never looks up
        {"a letter beyond ASCII", "b\u00fccher.example", "", HostForm::Name, ascii_form},
        {"letters of another script", "\u6f22\u5b57.example", "", HostForm::Name, ascii_form},
        {"beyond the first plane", "\U0001f0a1.example", "", HostForm::Name, ascii_form},
        // zones
        {"a zone on the loopback address", "[::1%lo]", "", HostForm::Name, zone_not_link_local},
        {"a zone on a global address", "2001:db8::1%eth0", "", HostForm::Name, zone_not_link_local},
        {"an empty zone", "::1%", "", HostForm::Name, empty_zone},
        {"an empty zone on a link-local address", "[fe80::1%]", "", HostForm::Name, empty_zone},
        {"a zone holding a character no interface name has", "fe80::1%e#0", "", HostForm::Name, character('#')},
        {"an address in brackets longer than any host", "[fe80::1%" + std::string(100'000, 'a') + "]", "", HostForm::Name,
         "server host cannot be longer than 253 bytes"},
        // what each refusal names
        {"the root's dot after an IPv6 address", "::1.", "", HostForm::Name,
         "server host cannot have a dot after an IPv6 address: give the address without it"},
        {"a scheme without slashes", "wss:example.com", "", HostForm::Name, scheme},
        {"a scheme in capitals", "HTTPS://example.com", "", HostForm::Name, scheme},
        {"a user", "user@example.com", "", HostForm::Name,
         R"(server host cannot hold a user: give the host alone, without a name and "@")"},
        {"a port after a name", "example.com:4747", "", HostForm::Name, port},
        {"a port after an address in brackets", "[::1]:4747", "", HostForm::Name, port},
        {"a colon and a word", "example.com:x", "", HostForm::Name, character(':')},
        {"colons that make no IPv6 address", "1:2:3", "", HostForm::Name,
         "server host cannot hold colons unless it is an IPv6 address: write the address as groups of hexadecimal digits, "
         "such as 2001:db8::1"},
        {"a percent sign", "exa%41mple.com", "", HostForm::Name, character('%')},
        {"a backslash", "example.com\\evil", "", HostForm::Name, character('\\')},
        {"a question mark", "example.com?x=1", "", HostForm::Name, character('?')},
        {"a number sign", "example.com#x", "", HostForm::Name, character('#')},
        {"a closing square bracket", "a]b", "", HostForm::Name, character(']')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Port 9 only completes the object for the argument reader; the host is passed exactly as
        // typed.
        json value = {{"host", c.typed}, {"port", 9}};
        const auto profile = read_server_profile(value);
        const auto host = cockatrice::read_server_host(c.typed);
        // On refusal, all three readers must produce identical text. "(accepted)" turns an
        // unexpected acceptance into a visible mismatch instead of a crash on error().
        if (c.looked_up.empty()) {
            EXPECT_EQ(profile ? "(accepted)" : profile.error(), c.refusal);
            EXPECT_EQ(host ? "(accepted)" : host.error().text(), c.refusal);
            EXPECT_EQ(connection_refusal(c.typed), c.refusal);
            continue;
        }
        ASSERT_TRUE(profile) << profile.error();
        // The profile keeps the raw text, white space and root's dot included, because the
        // connection reads the host again itself.
        EXPECT_EQ(profile->host, c.typed);  // kept as typed: the connection reads it again
        ASSERT_TRUE(host) << host.error().text();
        EXPECT_EQ(host->lookup, c.looked_up);
        EXPECT_EQ(host->form, c.form);
        // An empty name in the case means the certificate name equals the looked-up host.
        EXPECT_EQ(host->name, c.name.empty() ? c.looked_up : c.name);
        // The host is compared with trim_host rather than with a literal, so this check follows
        // whatever trimming that function does.
        EXPECT_EQ(host->host, cockatrice::trim_host(c.typed));
    }
}

}  // namespace
}  // namespace quillmere::bridge::test
