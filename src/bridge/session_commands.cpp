#include "bridge/session_commands.hpp"

#include "bridge/result_json.hpp"
#include "cockatrice/connection/session_api.hpp"

namespace quillmere::bridge {

using namespace cockatrice::connection;

namespace {

// The answer of a session call: its result as JSON (null for calls that return nothing), or the
// error's display text, which for a session's refusal is the session's sentence unchanged.
template <class T>
CommandAnswer answer_of(std::expected<T, cockatrice::CockatriceError>& result) {
    if (!result) return std::unexpected(result.error().text());
    if constexpr (std::is_void_v<T>)
        return null_json();
    else
        return result_json(*result);
}

}  // namespace

// Arguments are moved into the session call, which moves them into its request: a password is
// never copied on its way to the session.

boost::asio::awaitable<CommandAnswer> login_cockatrice(LoginCredentials credentials,
                                                       const CockatriceConnectionState& connection) {
    auto result = co_await request_login(connection, std::move(credentials));
    co_return answer_of(result);
}

boost::asio::awaitable<CommandAnswer> list_cockatrice_rooms(const CockatriceConnectionState& connection) {
    auto result = co_await request_room_list(connection);
    co_return answer_of(result);
}

boost::asio::awaitable<CommandAnswer> register_cockatrice_account(RegistrationRequest registration,
                                                                  const CockatriceConnectionState& connection) {
    auto result = co_await request_registration(connection, std::move(registration));
    co_return answer_of(result);
}

boost::asio::awaitable<CommandAnswer> activate_cockatrice_account(ActivationRequest activation,
                                                                  const CockatriceConnectionState& connection) {
    auto result = co_await request_activation(connection, std::move(activation));
    co_return answer_of(result);
}

boost::asio::awaitable<CommandAnswer> join_cockatrice_room(std::uint32_t room_id, const CockatriceConnectionState& connection) {
    auto result = co_await request_join_room(connection, room_id);
    co_return answer_of(result);
}

boost::asio::awaitable<CommandAnswer> leave_cockatrice_room(std::uint32_t room_id, const CockatriceConnectionState& connection) {
    auto result = co_await request_leave_room(connection, room_id);
    co_return answer_of(result);
}

boost::asio::awaitable<CommandAnswer> send_cockatrice_room_message(std::uint32_t room_id, std::string message,
                                                                   const CockatriceConnectionState& connection) {
    auto result = co_await request_room_message(connection, room_id, std::move(message));
    co_return answer_of(result);
}

boost::asio::awaitable<CommandAnswer> join_cockatrice_game(std::uint32_t room_id, std::int32_t game_id, SecretString password,
                                                           bool spectator, const CockatriceConnectionState& connection) {
    // The session takes the game password as a plain text; what this frame keeps of it is wiped.
    std::string text(password.view());
    password.wipe();
    auto result = co_await request_join_game(connection, room_id, game_id, std::move(text), spectator);
    wipe_string(text);
    co_return answer_of(result);
}

}  // namespace quillmere::bridge
