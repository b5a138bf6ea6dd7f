#include "bridge/state_commands.hpp"

#include "bridge/result_json.hpp"
#include "cockatrice/connection/connect.hpp"

namespace quillmere::bridge {

using namespace cockatrice::connection;

CommandAnswer cockatrice_connection_status(const CockatriceConnectionState& connection) {
    return result_json(read_connection_status(connection));
}

CommandAnswer cockatrice_live_room(const CockatriceConnectionState& connection) {
    return cockatrice_live_room(*live_room_view(connection));
}

CommandAnswer cockatrice_live_room(const LiveRoomView& view) {
    // Written straight from the published view: no copy of the room is made.
    return result_json(view);
}

boost::asio::awaitable<CommandAnswer> connect_cockatrice(cockatrice::ServerProfile profile,
                                                         const CockatriceConnectionState& connection) {
    ConnectSettings settings;  // named: no temporary may be passed inside a co_await (g++ 12)
    auto summary = co_await connect_session(connection, std::move(profile), std::move(settings));
    if (!summary) co_return std::unexpected(summary.error().text());
    co_return result_json(*summary);
}

boost::asio::awaitable<CommandAnswer> disconnect_cockatrice(const CockatriceConnectionState& connection) {
    co_await disconnect_session(connection);
    co_return null_json();
}

}  // namespace quillmere::bridge
