/*
 * Maps server response codes to the user texts used in failure messages. Codes -1 to 37 index the
 * table at code + 1, and every other code gets the generic refusal. code_and_text formats the
 * "code): text" piece that callers put after an opening parenthesis.
 */
#include "cockatrice/connection/response_codes.hpp"

#include <array>

namespace quillmere::cockatrice::connection {

namespace {

// This text is shared by codes 0, 1, 16 and 18 and by every code outside the table.
constexpr std::string_view rejected = "the server rejected the request";

// Index 0 is code -1; the table runs to code 37.
constexpr std::array<std::string_view, 39> texts{
    "the session is no longer connected",
    rejected,
    rejected,
    "the session is not in that room",
    "the server encountered an internal error",
    "the server rejected the command",
    "the request data is invalid",
    "the requested room or user was not found",
    "authentication is required",
    "this operation is not allowed",
    "the game has not started",
    "the game is full",
    "the server reports a conflicting room or game context",
    "the password is incorrect",
    "spectators are not allowed",
    "this game is limited to the host's buddies",
    "your account does not have permission to enter",
    rejected,
    "another active session would be replaced; retry after closing it",
    rejected,
    "this user or address is banned",
    "access was denied",
    "the user name is invalid",
    "this server requires a registered account",
    "registration was accepted",
    "that user name already exists",
    "an email address is required",
    "too many requests were sent; try again later",
    "the password is too short",
    "the account has not been activated",
    "registration is disabled on this server",
    "the server could not complete registration",
    "account activation was accepted",
    "the activation code is invalid or expired",
    "registration was accepted and requires activation",
    "the server requires a client identifier",
    "the client is missing features required by the server",
    "the server is full",
    "the email provider is not allowed by this server",
};

}  // namespace

std::string_view response_code_text(std::int32_t code) noexcept {
    // Checking the range first keeps the index inside the table: 12 gives index 13, "the password
    // is incorrect", while 38 or -2 give the generic refusal.
    if (code < -1 || code > 37) return rejected;
    return texts[static_cast<std::size_t>(code + 1)];
}

std::string code_and_text(std::int32_t code) {
    // For example, 24 gives "24): that user name already exists"; the opening parenthesis comes
    // from the caller's text.
    std::string out = std::to_string(code);
    out += "): ";
    out += response_code_text(code);
    return out;
}

}  // namespace quillmere::cockatrice::connection
