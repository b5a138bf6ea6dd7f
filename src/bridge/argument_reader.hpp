#pragma once

// Reading command arguments from JSON values. Each reader gives the value or the reader's error
// text; the command task puts "invalid args `<key>` for command `<command>`: " in front of it.
// Readers of texts take the value by reference and move the text out of it, so a password is
// moved into its request instead of being copied.

#include "cockatrice/connection/session_records.hpp"
#include "cockatrice/protocol/server_profile.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <string>

namespace quillmere::bridge {

template <class T>
using ReadResult = std::expected<T, std::string>;

/// How an error text names the JSON value it met: "null", "boolean `true`", "integer `7`",
/// "floating point `3.0`", "string \"text\"", "sequence" or "map".
std::string found_text(const nlohmann::json& value);

ReadResult<std::string> read_text(nlohmann::json& value);
/// A text that is a password: moved out of the value into storage that is wiped on release.
ReadResult<cockatrice::connection::SecretString> read_secret_text(nlohmann::json& value);
ReadResult<bool> read_boolean(const nlohmann::json& value);
ReadResult<std::uint16_t> read_u16(const nlohmann::json& value);
ReadResult<std::uint32_t> read_u32(const nlohmann::json& value);
ReadResult<std::int32_t> read_i32(const nlohmann::json& value);

/// "auto", "tcp", "ws" or "wss" as a text, or as a map with that one key and the value null.
ReadResult<cockatrice::TransportPreference> read_transport_preference(const nlohmann::json& value);

// Records are read from an object (members in ascending byte order of their keys, other keys
// skipped, absent fields checked afterwards in declaration order) or from an array of the fields in
// declaration order.
ReadResult<cockatrice::ServerProfile> read_server_profile(nlohmann::json& value);
ReadResult<cockatrice::connection::LoginCredentials> read_login_credentials(nlohmann::json& value);
ReadResult<cockatrice::connection::RegistrationRequest> read_registration_request(nlohmann::json& value);
ReadResult<cockatrice::connection::ActivationRequest> read_activation_request(nlohmann::json& value);

}  // namespace quillmere::bridge
