#pragma once

#include "update/installer_parameters.hpp"
#include "update/update_error.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>

namespace quillmere::update {

/// The most an archive may unpack to; more ends the update.
inline constexpr std::uint64_t max_extracted_size = 1024ull * 1024 * 1024;

/// Unpacks the ZIP archive open on `fd` (not taken over) into the empty folder `into`. An entry
/// whose name would land outside the folder (absolute, "..", a backslash or a drive), an entry that
/// is a link or a device, a name given twice, or more than `max_size` bytes in all refuses the
/// archive.
std::expected<void, UpdateError> extract_zip(int fd, const std::filesystem::path& into,
                                             std::uint64_t max_size = max_extracted_size);

/// An installer found among the entries at the top level of a folder.
struct FoundInstaller {
    std::filesystem::path path;
    InstallerKind kind;
};

/// The first regular file at the top of `folder`, in the order the file system lists them, whose
/// extension is exactly "exe" (NSIS) or "msi" (MSI); none when there is no such file.
std::optional<FoundInstaller> find_installer(const std::filesystem::path& folder);

}  // namespace quillmere::update
