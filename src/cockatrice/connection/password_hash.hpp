#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "cockatrice/connection/secret_string.hpp"

namespace quillmere::cockatrice::connection {

/// The salted password hash the server expects: the salt followed by the base64 text of
/// SHA-512 applied 1,000 times, first to salt + password and then to the previous digest.
SecretString hash_password(std::string_view password, std::string_view salt);

/// A version-4 UUID built from 16 random bytes.
using UuidBytes = std::array<std::uint8_t, 16>;
UuidBytes make_uuid_v4(UuidBytes random) noexcept;
/// The 36-character lower-case form with hyphens.
std::string uuid_text(const UuidBytes& uuid);

/// "quillmere-" followed by the UUID's text: the client id of login, registration and activation.
std::string client_id_from_uuid(const UuidBytes& uuid);
/// The first 16 hexadecimal digits of the UUID: the salt of a new account's password.
std::string registration_salt_from_uuid(const UuidBytes& uuid);

}  // namespace quillmere::cockatrice::connection
