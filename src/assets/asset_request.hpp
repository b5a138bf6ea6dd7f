#pragma once

#include "assets/embedded_asset_table.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

/// The answer to one request of the web view for an embedded file.
struct AssetResponse {
    std::string key;  // the table key that answered
    std::string content_type;
    std::string access_control_allow_origin;
    std::vector<std::uint8_t> body;
};

/// Percent-decodes a path; a "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text);

/// The table key that answers a request path (query and fragment are ignored). Every path finds
/// a key: names that match no file fall back to "/index.html".
std::string_view resolve_asset_key(const EmbeddedAssetTable& table, std::string_view request_path);

/// The content type of a file: sniffed from its first bytes for PNG and WebP, else by extension.
std::string_view asset_content_type(std::string_view key, std::span<const std::uint8_t> bytes);

/// Answers a request path from the table, with the window page's origin for
/// Access-Control-Allow-Origin. Nothing when the table has no entry page or a stream is damaged.
std::optional<AssetResponse> answer_asset_request(const EmbeddedAssetTable& table, std::string_view request_path,
                                                  std::string_view page_origin);

}  // namespace quillmere
