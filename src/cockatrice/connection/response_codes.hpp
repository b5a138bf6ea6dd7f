#pragma once

#include "cockatrice/protocol/messages.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace quillmere::cockatrice::connection {

/// The user text that explains a server response code; unknown codes get the generic refusal.
std::string_view response_code_text(std::int32_t code) noexcept;

/// The code of a response that succeeded.
inline constexpr std::int32_t response_code_ok = 1;

/// A response's code; one without a code counts as code 0 wherever a code is needed.
inline std::int32_t response_code_of(const Response& response) noexcept { return response.response_code.value_or(0); }

/// "{code}): {text}" as used inside the failure texts of the session, e.g. "12): the password is incorrect".
std::string code_and_text(std::int32_t code);

}  // namespace quillmere::cockatrice::connection
