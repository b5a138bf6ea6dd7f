/*
 * Turns the server's answers to login, registration and activation into user-facing results, and
 * runs those three requests inside the session task. Each request handler trims and checks its
 * input and picks how the password travels: a salted hash when the server supports it, plain only
 * over wss, and otherwise the request is refused. If the send succeeds, the handler parks a
 * pending record that holds the reply channel and the command id. The matching response handler
 * ignores any id other than the parked one, clears the record and answers the caller. A hashed
 * login takes two round trips: a salt request first, then the login command built from that salt.
 */
#include "cockatrice/connection/identity.hpp"

#include "cockatrice/connection/password_hash.hpp"
#include "cockatrice/connection/response_codes.hpp"
#include "cockatrice/connection/session_commands.hpp"
#include "cockatrice/connection/session_task_impl.hpp"

namespace quillmere::cockatrice::connection {

namespace {

// These are the non-ok codes that still count as success: 23 and 33 create the account, 33 only
// after email activation, and 31 activates it. They agree with the texts that response_code_text
// gives those codes.
constexpr std::int32_t code_registration_accepted = 23;
constexpr std::int32_t code_activation_accepted = 31;
constexpr std::int32_t code_registration_needs_activation = 33;

// Blank means nothing is left after trim_text, so a reason made only of spaces adds no "Server
// reason" sentence.
bool has_visible_text(std::string_view text) { return !detail::trim_text(text).empty(); }

// "{server} does not support password hashing and {TRANSPORT} is not encrypted."
std::string unprotected_transport(const ServerSummary& server) {
    std::string transport = server.transport;
    // Only ASCII a to z are shifted, by 32 ('a' 97 becomes 'A' 65), so "ws" becomes "WS" and every
    // other byte stays unchanged.
    for (auto& c : transport) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return server.serverName + " does not support password hashing and " + transport + " is not encrypted.";
}

}  // namespace

std::string login_failure_text(const Response& response) {
    // code_and_text closes the parenthesis, so code 12 gives "Login failed (response 12): the
    // password is incorrect."
    std::string text = "Login failed (response " + code_and_text(response_code_of(response)) + ".";
    if (response.login) {
        const auto& login = *response.login;
        if (login.denied_reason_str && has_visible_text(*login.denied_reason_str)) {
            text += " Server reason: ";
            text += *login.denied_reason_str;
            text += ".";
        }
        // The features are joined with ", ", so features a and b add " Missing features: a, b."
        if (!login.missing_features.empty()) {
            text += " Missing features: ";
            for (std::size_t i = 0; i < login.missing_features.size(); ++i) {
                if (i > 0) text += ", ";
                text += login.missing_features[i];
            }
            text += ".";
        }
    }
    return text;
}

std::expected<AuthenticatedUser, std::string> interpret_login_response(const Response& response, std::string_view requested_name,
                                                                       std::string_view server_name) {
    // Any code other than 1 fails, including a missing code, which response_code_of reads as 0.
    if (response_code_of(response) != response_code_ok) return std::unexpected(login_failure_text(response));
    AuthenticatedUser user;
    // info is null when there is no login block or no user info. The name then falls back to the
    // trimmed requested name and the level to 0.
    const ServerInfoUser* info = response.login && response.login->user_info ? &*response.login->user_info : nullptr;
    user.userName = info && info->name ? std::string(*info->name) : std::string(requested_name);
    user.userLevel = info ? info->user_level.value_or(0) : 0;
    // Bit value 2 marks a registered account, as in registered_level: level 3 is registered and
    // level 1 is not.
    user.registered = (user.userLevel & 2u) != 0;
    user.serverName = std::string(server_name);
    // Missing features are passed on even when the login succeeds.
    if (response.login) user.missingFeatures = response.login->missing_features;
    return user;
}

std::expected<RegistrationResult, std::string> interpret_registration_response(const Response& response,
                                                                               std::string_view requested_name) {
    const std::int32_t code = response_code_of(response);
    if (code == code_registration_accepted)
        return RegistrationResult{std::string(requested_name), false, "Account created and ready to use."};
    if (code == code_registration_needs_activation)
        return RegistrationResult{std::string(requested_name), true,
                                  "Account created. Check your email for the activation instructions."};
    // Every other code fails here, code 1 included. For example, 24 gives "Account creation failed
    // (response 24): that user name already exists."
    std::string text = "Account creation failed (response " + code_and_text(code) + ".";
    if (response.register_ && response.register_->denied_reason_str && has_visible_text(*response.register_->denied_reason_str)) {
        text += " Server reason: ";
        text += *response.register_->denied_reason_str;
        text += ".";
    }
    return std::unexpected(std::move(text));
}

std::expected<ActivationResult, std::string> interpret_activation_response(const Response& response,
                                                                           std::string_view requested_name) {
    const std::int32_t code = response_code_of(response);
    if (code == code_activation_accepted)
        return ActivationResult{std::string(requested_name), "Account activated. You can now log in."};
    // Only 31 succeeds. For example, 32 gives "Account activation failed (response 32): the
    // activation code is invalid or expired."
    return std::unexpected("Account activation failed (response " + code_and_text(code) + ".");
}

namespace detail {

// The caller is answered here only on bad input, a refused transport or a failed send. Otherwise
// login_ carries the reply until on_salt_response or on_login_response answers it.
net::awaitable<SessionTask::Handled> SessionTask::on_login(request::Login request) {
    auto& credentials = request.credentials;
    std::string name = trim_text(credentials.userName);
    // An empty name is refused even for a guest login, because the login command always carries a
    // name.
    if (name.empty()) {
        request.reply.send(std::unexpected(std::string("A user name is required, including for guest login.")));
        co_return std::nullopt;
    }

    std::optional<SecretString> kept_password;
    CommandContainer command;
    if (credentials.password.empty()) {
        // An empty password means a guest login: the command carries neither a password nor a
        // hash.
        command = build_login_command(tracker_, name, std::nullopt, std::nullopt, new_client_id());
    } else if (server_.supportsPasswordHash) {
        // First step of a hashed login: no password leaves the program, only the name.
        SessionCommand salt_request;
        salt_request.request_password_salt.emplace().user_name = name;
        command = build_session_command(tracker_, PendingCommandKind::PasswordSalt, std::move(salt_request));
        // The password is kept in the pending record so that it can be hashed once the salt
        // arrives.
        kept_password = std::move(credentials.password);
    } else if (server_.transport == "wss") {
        command = build_login_command(tracker_, name, credentials.password.view(), std::nullopt, new_client_id());
        // The password is wiped as soon as the command has been built from it.
        credentials.password.wipe();
    } else {
        // The password is wiped before the refusal, and nothing is sent.
        credentials.password.wipe();
        request.reply.send(std::unexpected("Account login refused: " + unprotected_transport(server_) +
                                           " Use WSS or leave the password empty for guest access."));
        co_return std::nullopt;
    }

    // The id is read before sending because the response handlers match responses against it.
    const std::uint64_t id = *command.cmd_id;
    auto sent = co_await send(command);
    if (!sent) {
        request.reply.send(std::unexpected(sent.error().text()));
        // On a failed send the caller gets the error text and the session ends with
        // RequestSendFailure. login_ is left unset.
        co_return Ending{Ending::Kind::RequestSendFailure, sent.error().text()};
    }
    // login_ is set only after a successful send. Its start time is what the login deadline is
    // measured from.
    login_.emplace(PendingLogin{std::move(name), std::move(kept_password), now(), id, std::move(request.reply)});
    co_return std::nullopt;
}

net::awaitable<SessionTask::Handled> SessionTask::on_salt_response(const Response& response, std::uint64_t id) {
    // A response for another command, or one that arrives when no login is pending, is ignored.
    if (!login_ || login_->commandId != id) co_return std::nullopt;
    if (response_code_of(response) != response_code_ok) {
        // The reply is moved out before the reset so that it can still be answered after the
        // record is gone.
        auto reply = std::move(login_->reply);
        login_.reset();  // wipes the held password
        reply.send(std::unexpected(login_failure_text(response)));
        co_return std::nullopt;
    }
    // A salt response to a login that kept no password (a guest or wss login) is answered as an
    // error.
    if (!login_->password) {
        auto reply = std::move(login_->reply);
        login_.reset();
        reply.send(std::unexpected(std::string("Received an unexpected password-salt response.")));
        co_return std::nullopt;
    }

    std::optional<SecretString> hashed;
    // Only a present, non-empty salt yields a hash. Otherwise hashed stays empty and the login
    // command carries neither a password nor a hash.
    if (response.password_salt && response.password_salt->password_salt && !response.password_salt->password_salt->empty())
        hashed = hash_password(login_->password->view(), *response.password_salt->password_salt);
    auto command = build_login_command(tracker_, login_->userName, std::nullopt,
                                       hashed ? std::optional<std::string_view>(hashed->view()) : std::nullopt, new_client_id());
    const std::uint64_t login_id = *command.cmd_id;
    auto sent = co_await send(command);
    login_->password.reset();  // wiped, whatever the send's result
    if (!sent) {
        auto reply = std::move(login_->reply);
        login_.reset();
        reply.send(std::unexpected(sent.error().text()));
        co_return Ending{Ending::Kind::RequestSendFailure, sent.error().text()};
    }
    // The second step gets a fresh deadline of its own.
    login_->started = now();
    // Switching to the login command's id makes on_login_response match it, and a repeated salt
    // response with the old id is now ignored.
    login_->commandId = login_id;
    co_return std::nullopt;
}

void SessionTask::on_login_response(const Response& response, std::uint64_t id) {
    // Unmatched ids are ignored, as in on_salt_response.
    if (!login_ || login_->commandId != id) return;
    auto pending = std::move(*login_);
    // The record is moved out and cleared first, so login_ is empty whatever the result.
    login_.reset();
    auto result = interpret_login_response(response, pending.userName, server_.serverName);
    pending.password.reset();
    if (result) {
        // Published before the answer, so a status read after the answer shows the user.
        if (may_publish()) publish(phase::authenticated, std::nullopt, current_last_server(*parts_.status), *result);
        pending.reply.send(std::move(*result));
    } else {
        pending.reply.send(std::unexpected(std::move(result.error())));
    }
}

// Both the name and the password must be non-empty. Email, country and real name are sent only
// when something is left after trimming.
net::awaitable<SessionTask::Handled> SessionTask::on_register(request::Register request) {
    auto& registration = request.registration;
    std::string name = trim_text(registration.userName);
    if (name.empty()) {
        request.reply.send(std::unexpected(std::string("A user name is required.")));
        co_return std::nullopt;
    }
    if (registration.password.empty()) {
        request.reply.send(std::unexpected(std::string("A password is required to create an account.")));
        co_return std::nullopt;
    }

    CommandRegister command_register;
    command_register.user_name = name;
    std::optional<SecretString> hashed;
    if (server_.supportsPasswordHash) {
        UuidBytes bytes{};
        environment_.random->fill(bytes);
        // 16 random bytes become a version-4 UUID, and its first 16 hex digits become the salt.
        // hash_password puts that salt at the front of the hash it returns.
        hashed = hash_password(registration.password.view(), registration_salt_from_uuid(make_uuid_v4(bytes)));
        // hashed stays alive until the reset after the send.
        command_register.hashed_password = hashed->view();
    } else if (server_.transport == "wss") {
        command_register.password = registration.password.view();
    } else {
        // The transport was refused, so the password is wiped and nothing is sent.
        registration.password.wipe();
        request.reply.send(std::unexpected("Account creation refused: " + unprotected_transport(server_) + " Use WSS."));
        co_return std::nullopt;
    }
    if (auto email = trim_text(registration.email); !email.empty()) command_register.email = email;
    if (auto country = trim_text(registration.country); !country.empty()) command_register.country = country;
    if (auto real_name = trim_text(registration.realName); !real_name.empty()) command_register.real_name = real_name;
    command_register.client_id = new_client_id();

    SessionCommand session_command;
    session_command.register_ = std::move(command_register);
    auto command = build_session_command(tracker_, PendingCommandKind::Register, std::move(session_command));
    const std::uint64_t id = *command.cmd_id;
    auto sent = co_await send(command);
    // The password and the hash are wiped after the send, whatever its result.
    registration.password.wipe();
    hashed.reset();
    if (!sent) {
        request.reply.send(std::unexpected(sent.error().text()));
        co_return Ending{Ending::Kind::RequestSendFailure, sent.error().text()};
    }
    // The pending record keeps the trimmed name, which the result reports back to the caller.
    registration_.emplace(PendingRegistration{std::move(name), now(), id, std::move(request.reply)});
    co_return std::nullopt;
}

// Any code from a matching response goes to interpret_registration_response, which decides between
// success and failure.
void SessionTask::on_register_response(const Response& response, std::uint64_t id) {
    if (!registration_ || registration_->commandId != id) return;
    auto pending = std::move(*registration_);
    registration_.reset();
    pending.reply.send(interpret_registration_response(response, pending.userName));
}

net::awaitable<SessionTask::Handled> SessionTask::on_activate(request::Activate request) {
    std::string name = trim_text(request.activation.userName);
    std::string token = trim_text(request.activation.token);
    // The token is trimmed as well, so a code pasted with surrounding spaces still matches.
    if (name.empty() || token.empty()) {
        request.reply.send(std::unexpected(std::string("Both the user name and email activation code are required.")));
        co_return std::nullopt;
    }
    SessionCommand session_command;
    auto& activate = session_command.activate.emplace();
    activate.user_name = name;
    activate.token = token;
    activate.client_id = new_client_id();
    auto command = build_session_command(tracker_, PendingCommandKind::Activate, std::move(session_command));
    const std::uint64_t id = *command.cmd_id;
    auto sent = co_await send(command);
    if (!sent) {
        request.reply.send(std::unexpected(sent.error().text()));
        co_return Ending{Ending::Kind::RequestSendFailure, sent.error().text()};
    }
    // The pending record holds the trimmed name, the start time, the command id and the reply
    // until on_activate_response answers it.
    activation_.emplace(PendingActivation{std::move(name), now(), id, std::move(request.reply)});
    co_return std::nullopt;
}

void SessionTask::on_activate_response(const Response& response, std::uint64_t id) {
    // Unmatched ids are ignored, and the record is cleared before answering.
    if (!activation_ || activation_->commandId != id) return;
    auto pending = std::move(*activation_);
    activation_.reset();
    pending.reply.send(interpret_activation_response(response, pending.userName));
}

}  // namespace detail

}  // namespace quillmere::cockatrice::connection
