/*
 * Downloads an update package into a staging file, adding a default Accept header to the client's
 * request headers.
 */
#include "update/package_download.hpp"

#include <algorithm>
#include <cctype>

namespace quillmere::update {

Headers download_headers(const UpdateClient& client) {
    Headers headers = client.headers;
    const auto is_accept = [](const auto& header) {
        // The header name is lowered and compared with "accept" at equal length, so "ACCEPT"
        // counts and "Accept-Encoding" does not.
        return std::ranges::equal(header.first, std::string_view("accept"),
                                  [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    };
    if (std::ranges::none_of(headers, is_accept)) headers.emplace_back("Accept", "application/octet-stream");
    return headers;
}

std::expected<StagedPackage, UpdateError> download_package(const AvailableUpdate& update, const UpdateClient& client,
                                                           const std::filesystem::path& staging_folder,
                                                           const DownloadProgress& progress, const std::function<void()>& done,
                                                           std::uint64_t max_size) {
    auto staged = StagedPackage::create(staging_folder);
    if (!staged) return std::unexpected(staged.error());
    // The sink appends each chunk to the staged file. It captures staged by reference and is used
    // only while http_download runs.
    const ChunkSink sink = [&](std::span<const std::byte> chunk) { return staged->append(chunk); };
    if (auto fetched = http_download(update.url, download_headers(client), client.trust, max_size, sink, progress); !fetched)
        return std::unexpected(fetched.error());  // the staged part goes with its file
    // done is called only after the whole body has arrived.
    if (done) done();
    return std::move(*staged);
}

}  // namespace quillmere::update
