#pragma once

#include "update/http_client.hpp"
#include "update/staged_package.hpp"
#include "update/update_check.hpp"
#include "update/update_client.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>

namespace quillmere::update {

/// The largest package the update takes; a larger one ends the update.
inline constexpr std::uint64_t max_package_size = 512ull * 1024 * 1024;

/// The request headers of the download: the client's, plus "Accept: application/octet-stream"
/// unless they hold an Accept header already.
Headers download_headers(const UpdateClient& client);

/// Downloads the package into an unnamed staging file in `staging_folder`, chunk by chunk, calling
/// `progress` after each chunk and `done` when the body has ended. Nothing of it is verified yet.
std::expected<StagedPackage, UpdateError> download_package(const AvailableUpdate& update, const UpdateClient& client,
                                                           const std::filesystem::path& staging_folder,
                                                           const DownloadProgress& progress, const std::function<void()>& done,
                                                           std::uint64_t max_size = max_package_size);

}  // namespace quillmere::update
