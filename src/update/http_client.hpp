#pragma once

#include "update/update_check.hpp"
#include "update/update_client.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace quillmere::update {

/// The largest manifest body read; a longer one counts as a body that cannot be read.
inline constexpr std::size_t max_manifest_size = 1u << 20;

/// One GET over https (redirects followed, https only) with the update user agent. A status
/// outside 200 to 299 comes back without its body.
std::expected<HttpAnswer, HttpFailure> http_get(const std::string& url, const Headers& headers, const TransportTrust& trust,
                                                std::size_t max_body = max_manifest_size);

/// Receives each chunk of a download; false stops it.
using ChunkSink = std::function<bool(std::span<const std::byte> chunk)>;
/// Told after each chunk: its length and the total length the answer announced, if any.
using DownloadProgress = std::function<void(std::size_t chunk, std::optional<std::uint64_t> total)>;

/// Streams the body of a GET to `sink`. Fails on a transport error, a status outside 200 to 299
/// ("Download request failed with status: 404 Not Found"), a body above `max_size` (announced or
/// received), or a chunk the sink refuses.
std::expected<void, UpdateError> http_download(const std::string& url, const Headers& headers, const TransportTrust& trust,
                                               std::uint64_t max_size, const ChunkSink& sink, const DownloadProgress& progress);

/// "404 Not Found": the status code and its standard reason phrase.
std::string status_text(long status);

}  // namespace quillmere::update
