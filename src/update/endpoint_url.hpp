#pragma once

#include "update/update_client.hpp"

#include <expected>
#include <string>
#include <string_view>

namespace quillmere::update {

/// The version as it goes into a URL: bytes below 0x20, 0x7F, "+" and bytes above 0x7F as "%XX".
std::string percent_encode_version(std::string_view version);

/// The URL of one endpoint: every "{{current_version}}", "{{target}}", "{{arch}}" and
/// "{{bundle_type}}" (percent-encoded forms first) replaced by the client's values. Fails when the
/// result does not parse as a URL.
std::expected<std::string, UpdateError> form_endpoint_url(std::string_view endpoint, const UpdateClient& client);

}  // namespace quillmere::update
