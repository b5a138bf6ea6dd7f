#include "update/update_folder.hpp"

#include "update/version_order.hpp"

#include <stdlib.h>

namespace quillmere::update {

std::expected<std::filesystem::path, UpdateError> make_update_folder(const std::filesystem::path& temp_root,
                                                                     std::string_view product, const SemanticVersion& version) {
    // mkdtemp draws the six characters from letters and digits and creates the folder for this
    // user alone, failing rather than reusing a folder that exists.
    std::string pattern = (temp_root / (std::string(product) + "-" + version_text(version) + "-updater-XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        return std::unexpected(UpdateError{UpdateErrorKind::file_system, "no temporary folder in " + temp_root.string()});
    return std::filesystem::path(pattern);
}

std::string installer_file_name(std::string_view product, const SemanticVersion& version, std::string_view extension) {
    return std::string(product) + "-" + version_text(version) + "-installer." + std::string(extension);
}

}  // namespace quillmere::update
