#pragma once

#include "config/package_details.hpp"
#include "update/update_error.hpp"

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace quillmere::update {

/// A new folder in `temp_root` named "<product>-<version>-updater-" and six random characters.
std::expected<std::filesystem::path, UpdateError> make_update_folder(const std::filesystem::path& temp_root,
                                                                     std::string_view product, const SemanticVersion& version);

/// "<product>-<version>-installer.<extension>": the name a written installer gets.
std::string installer_file_name(std::string_view product, const SemanticVersion& version, std::string_view extension);

}  // namespace quillmere::update
