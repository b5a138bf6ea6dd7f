#include "transport.hpp"

namespace quillmere::cockatrice {

net::awaitable<std::expected<void, CockatriceError>> send_command_container(CockatriceTransport& transport,
                                                                            const CommandContainer& container,
                                                                            CockatriceTransport::Clock::time_point deadline)
{
    co_return co_await transport.send(container, deadline);
}

net::awaitable<std::expected<ServerMessage, CockatriceError>> read_server_message(CockatriceTransport& transport)
{
    co_return co_await transport.read();
}

net::awaitable<void> close_transport(CockatriceTransport& transport) { co_await transport.close(); }

net::awaitable<std::expected<ConnectedTransport, CockatriceError>> connect_and_identify(ServerProfile, ConnectOptions)
{
    co_return std::unexpected(CockatriceError::Io{"not yet available"});
}

}  // namespace quillmere::cockatrice
