/*
 * Connects two commands to the connection layer. Each one awaits its operation, answers with the
 * error's text on failure, and otherwise answers with the summary turned into compact JSON by
 * result_json.
 */
#include "bridge/probe_commands.hpp"

#include "bridge/result_json.hpp"
#include "cockatrice/connection/connect.hpp"
#include "cockatrice/fixture/self_test.hpp"

namespace quillmere::bridge {

using namespace cockatrice::connection;

boost::asio::awaitable<CommandAnswer> probe_cockatrice(cockatrice::ServerProfile profile,
                                                       const CockatriceConnectionState& connection) {
    cockatrice::ConnectOptions options;  // named: no temporary may be passed inside a co_await (g++ 12)
    auto summary = co_await probe_server(connection, std::move(profile), std::move(options));
    if (!summary) co_return std::unexpected(summary.error().text());
    co_return result_json(*summary);
}

boost::asio::awaitable<CommandAnswer> cockatrice_protocol_self_test() {
    // The self-test takes no shared connection state.
    auto summary = co_await run_protocol_self_test();
    if (!summary) co_return std::unexpected(summary.error().text());
    co_return result_json(*summary);
}

}  // namespace quillmere::bridge
