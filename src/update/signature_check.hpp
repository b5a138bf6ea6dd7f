#pragma once

#include "update/staged_package.hpp"
#include "update/update_error.hpp"

#include <expected>
#include <string_view>

namespace quillmere::update {

/// Verifies a staged package against the "pubkey" setting and the package's signature text (both
/// base64 of minisign files). A prehashed signature is checked over the file read in pieces, a
/// legacy one over the file mapped into memory.
std::expected<void, UpdateError> verify_package(const StagedPackage& package, std::string_view pubkey_base64,
                                                std::string_view signature_base64);

}  // namespace quillmere::update
