// The TCP transport's read-ahead against a peer that sends far more than the session takes. A
// binary of its own so that ctest runs it alone: it moves tens of MiB, and the other transport
// tests have short time limits.

#include "loopback.hpp"
#include "cockatrice/protocol/transport.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <thread>

namespace quillmere::cockatrice {
namespace {

using namespace test;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::uint16_t port_of(const tcp::acceptor& acceptor) { return acceptor.local_endpoint().port(); }

ConnectOptions connect_options() {
    ConnectOptions options;
    options.connect_timeout = 5s;
    options.identification_timeout = 5s;
    options.close_timeout = 1s;
    return options;
}

// Frames that arrive while the session is busy wait undecoded, and only up to one maximum frame
// of them: the reader then stops reading, so the peer's writes stall in the kernel's buffers, and
// memory stays bounded however much the peer sends. Every frame still arrives, in order, once the
// session reads again.
TEST(TcpTransport, ReadAheadStopsAtAByteBudgetAndLosesNothing) {
    constexpr std::size_t frame_count = 20;
    constexpr std::size_t content_size = 2u << 20;  // 20 frames of 2 MiB: 40 MiB, well over the budget
    net::io_context ioc;
    auto acceptor = loopback_listener(ioc);
    std::size_t written = 0;
    std::size_t total = 0;

    auto server = [](tcp::acceptor& a, std::size_t& sent, std::size_t& all) -> net::awaitable<void> {
        auto socket = co_await a.async_accept(net::use_awaitable);
        co_await read_frame(socket);
        auto id = identification();
        co_await write_frame(socket, id);
        std::vector<std::uint8_t> content(content_size, 0x5A);
        for (std::size_t i = 0; i < frame_count; ++i) {
            content[0] = static_cast<std::uint8_t>(i);
            ServerMessage m;
            m.game_event_container = content;
            auto frame = *encode_frame(encode_server_message(m));
            all = frame.size() * frame_count;
            co_await net::async_write(socket, net::buffer(frame), net::use_awaitable);
            sent += frame.size();
        }
        co_await read_to_end(socket);
    };
    std::unique_ptr<CockatriceTransport> transport;
    std::string error;
    auto connect = [](std::uint16_t port, std::unique_ptr<CockatriceTransport>& out, std::string& e) -> net::awaitable<void> {
        ServerProfile const profile{"127.0.0.1", port, TransportPreference::Tcp};
        auto const options = connect_options();
        auto connected = co_await connect_and_identify(profile, options);
        if (connected)
            out = std::move(connected->transport);
        else
            e = connected.error().text();
    };
    bool server_ended = false;
    net::co_spawn(ioc, server(acceptor, written, total), [&](std::exception_ptr) { server_ended = true; });
    net::co_spawn(ioc, connect(port_of(acceptor), transport, error), net::detached);
    auto const guard = Clock::now() + 30s;
    while (!transport && error.empty() && Clock::now() < guard) ioc.run_one_for(100ms);
    ASSERT_TRUE(transport) << error;

    // The session reads nothing: let both sides run until neither can make progress.
    for (int idle = 0; idle < 100 && Clock::now() < guard;) {
        idle = ioc.poll() == 0 ? idle + 1 : 0;
        std::this_thread::yield();
    }
    EXPECT_GT(written, 0u);
    EXPECT_LT(written, total) << "the reader kept reading while nobody took its messages";

    std::vector<std::size_t> order;
    auto read_all = [](CockatriceTransport& t, std::vector<std::size_t>& seen) -> net::awaitable<void> {
        for (std::size_t i = 0; i < frame_count; ++i) {
            auto m = co_await read_server_message(t);
            if (!m || !m->game_event_container || (*m->game_event_container).size() != content_size) break;
            seen.push_back((*m->game_event_container)[0]);
        }
        co_await close_transport(t);
    };
    bool read_done = false;
    net::co_spawn(transport->get_executor(), read_all(*transport, order), [&](std::exception_ptr) { read_done = true; });
    while (!(read_done && server_ended) && Clock::now() < guard) ioc.run_one_for(100ms);
    EXPECT_TRUE(read_done && server_ended) << "the exchange did not finish";
    std::vector<std::size_t> expected(frame_count);
    std::iota(expected.begin(), expected.end(), std::size_t{0});
    EXPECT_EQ(order, expected);
    EXPECT_EQ(written, total);
    transport.reset();
    ioc.poll();
}

}  // namespace
}  // namespace quillmere::cockatrice
