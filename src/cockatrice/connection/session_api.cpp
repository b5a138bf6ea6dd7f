/*
 * Each request_ call builds one request of its kind and hands it to ask. ask finds the session's
 * sender, attaches a one-shot reply, queues the request and waits for the answer. An error from
 * the sender lookup is passed through as it is. A request that cannot be queued, or an answer that
 * never comes, becomes SessionClosed. A failure text from the session is wrapped in the call's own
 * error variant.
 */
#include "cockatrice/connection/session_api.hpp"

namespace quillmere::cockatrice::connection {

namespace {

// Queues the request and waits for its answer; a failure text becomes the group's error variant.
template <typename Variant, typename T, typename Request>
net::awaitable<std::expected<T, CockatriceError>> ask(const CockatriceConnectionState& state, Request request) {
    // Compiled only for JoinGame requests.
    if constexpr (std::is_same_v<Request, request::JoinGame>) {
        // Checked before the session is looked for: this answer comes also without a session.
        if (request.gameId < 0)
            co_return std::unexpected(CockatriceError(CockatriceError::RoomAction{"Game ID cannot be negative."}));
    }
    // Without a session the lookup's own error is returned unchanged.
    auto sender = co_await session_sender(state);
    if (!sender) co_return std::unexpected(std::move(sender.error()));
    // The reply half travels with the request; the answer half stays here to be awaited.
    auto [reply, answer] = make_one_shot<T>();
    request.reply = std::move(reply);
    SessionRequest queued(std::move(request));
    // A value coming back from send means the request was not queued.
    if (auto unsent = co_await sender->send(std::move(queued)))
        co_return std::unexpected(CockatriceError(CockatriceError::SessionClosed{}));
    auto result = co_await answer.receive();
    // An empty result means no answer ever came, which is reported as a closed session.
    if (!result) co_return std::unexpected(CockatriceError(CockatriceError::SessionClosed{}));
    // The session's failure text becomes the error of this call's group, for example RoomAction
    // for room and game requests.
    if (!*result) co_return std::unexpected(CockatriceError(Variant{std::move(result->error())}));
    // For a void result, success carries no value.
    if constexpr (std::is_void_v<T>)
        co_return std::expected<void, CockatriceError>{};
    else
        co_return std::move(**result);
}

}  // namespace

net::awaitable<std::expected<AuthenticatedUser, CockatriceError>> request_login(const CockatriceConnectionState& state,
                                                                                LoginCredentials credentials) {
    // The reply member is left empty here and filled by ask.
    request::Login request{std::move(credentials), {}};
    return ask<CockatriceError::Login, AuthenticatedUser>(state, std::move(request));
}

net::awaitable<std::expected<std::vector<RoomSummary>, CockatriceError>> request_room_list(
    const CockatriceConnectionState& state) {
    request::ListRooms request;
    return ask<CockatriceError::RoomList, std::vector<RoomSummary>>(state, std::move(request));
}

net::awaitable<std::expected<RegistrationResult, CockatriceError>> request_registration(const CockatriceConnectionState& state,
                                                                                        RegistrationRequest registration) {
    request::Register request{std::move(registration), {}};
    return ask<CockatriceError::Registration, RegistrationResult>(state, std::move(request));
}

net::awaitable<std::expected<ActivationResult, CockatriceError>> request_activation(const CockatriceConnectionState& state,
                                                                                    ActivationRequest activation) {
    request::Activate request{std::move(activation), {}};
    return ask<CockatriceError::Activation, ActivationResult>(state, std::move(request));
}

net::awaitable<std::expected<RoomSession, CockatriceError>> request_join_room(const CockatriceConnectionState& state,
                                                                              std::uint32_t room_id) {
    request::JoinRoom request{room_id, {}};
    return ask<CockatriceError::RoomAction, RoomSession>(state, std::move(request));
}

net::awaitable<std::expected<void, CockatriceError>> request_leave_room(const CockatriceConnectionState& state,
                                                                        std::uint32_t room_id) {
    request::LeaveRoom request{room_id, {}};
    return ask<CockatriceError::RoomAction, void>(state, std::move(request));
}

net::awaitable<std::expected<void, CockatriceError>> request_room_message(const CockatriceConnectionState& state,
                                                                          std::uint32_t room_id, std::string message) {
    request::SendRoomMessage request{room_id, std::move(message), {}};
    return ask<CockatriceError::RoomAction, void>(state, std::move(request));
}

net::awaitable<std::expected<GameJoinResult, CockatriceError>> request_join_game(const CockatriceConnectionState& state,
                                                                                 std::uint32_t room_id, std::int32_t game_id,
                                                                                 std::string password, bool spectator) {
    request::JoinGame request{room_id, game_id, std::move(password), spectator, {}};
    return ask<CockatriceError::RoomAction, GameJoinResult>(state, std::move(request));
}

}  // namespace quillmere::cockatrice::connection
