#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "cockatrice/protocol/messages.hpp"
#include "cockatrice/connection/session_records.hpp"

namespace quillmere::cockatrice::connection {

/// "Login failed (response {code}): {text}." with the server's reason and missing features.
std::string login_failure_text(const Response& response);
/// The logged-in user, or the login failure text.
std::expected<AuthenticatedUser, std::string> interpret_login_response(const Response& response, std::string_view requested_name,
                                                                       std::string_view server_name);
std::expected<RegistrationResult, std::string> interpret_registration_response(const Response& response,
                                                                               std::string_view requested_name);
std::expected<ActivationResult, std::string> interpret_activation_response(const Response& response,
                                                                           std::string_view requested_name);

}  // namespace quillmere::cockatrice::connection
