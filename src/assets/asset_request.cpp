/*
 * Maps a web-view request path to a key of the embedded asset table, decompresses that file and
 * labels it with a content type and the page origin. resolve_asset_key picks the key with
 * strip_query and percent_decode; asset_content_type sniffs the bytes before looking at the
 * extension; answer_asset_request joins both.
 */
#include "assets/asset_request.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace quillmere {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string_view strip_query(std::string_view path) {
    const auto end = path.find_first_of("?#");
    return end == std::string_view::npos ? path : path.substr(0, end);
}

bool starts_with_bytes(std::span<const std::uint8_t> bytes, std::size_t offset, std::string_view magic) {
    return bytes.size() >= offset + magic.size() && std::memcmp(bytes.data() + offset, magic.data(), magic.size()) == 0;
}

}  // namespace

std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The bound requires two characters after the '%', so a trailing "%4" is copied as text.
        // Decoded bytes are not decoded again: "%2541" gives "%41".
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = hex_value(text[i + 1]);
            const int lo = hex_value(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

std::string_view resolve_asset_key(const EmbeddedAssetTable& table, std::string_view request_path) {
    std::string_view raw = strip_query(request_path);
    // Only one trailing slash is dropped: "/docs/?x=1" becomes "/docs", then "docs", and the
    // candidates tried are "/docs", "/docs.html" and "/docs/index.html". A bare "/" becomes
    // "index.html".
    if (raw.ends_with('/')) raw.remove_suffix(1);
    std::string path = percent_decode(raw);
    if (path.empty())
        path = "index.html";
    else if (path.front() == '/')
        path.erase(0, 1);

    const std::array<std::string, 3> candidates{"/" + path, "/" + path + ".html", "/" + path + "/index.html"};
    for (const auto& key : candidates)
        if (const EmbeddedAsset* entry = table.find(key)) return entry->key;
    return "/index.html";
}

std::string_view asset_content_type(std::string_view key, std::span<const std::uint8_t> bytes) {
    // Signatures win over the extension, so image bytes under a wrong name still get an image
    // type.
    if (starts_with_bytes(bytes, 0, "\x89PNG\r\n\x1a\n")) return "image/png";
    if (starts_with_bytes(bytes, 0, "RIFF") && starts_with_bytes(bytes, 8, "WEBP")) return "image/webp";

    const auto slash = key.rfind('/');
    const auto name = slash == std::string_view::npos ? key : key.substr(slash + 1);
    const auto dot = name.rfind('.');
    // The extension comes from the last path segment only and is compared case-sensitively:
    // "/a.b/c" and unsniffed "/x.PNG" both fall to application/octet-stream.
    const auto ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    if (ext == "html" || ext == "htm") return "text/html";
    if (ext == "js" || ext == "mjs") return "text/javascript";
    if (ext == "css") return "text/css";
    if (ext == "svg") return "image/svg+xml";
    if (ext == "png") return "image/png";
    if (ext == "webp") return "image/webp";
    if (ext == "json") return "application/json";
    return "application/octet-stream";
}

std::optional<AssetResponse> answer_asset_request(const EmbeddedAssetTable& table, std::string_view request_path,
                                                  std::string_view page_origin) {
    const std::string_view key = resolve_asset_key(table, request_path);
    auto body = table.get(key);
    // Empty when even the "/index.html" fallback is missing or the stored stream fails to
    // decompress.
    if (!body) return std::nullopt;
    AssetResponse response;
    response.key = std::string(key);
    response.content_type = std::string(asset_content_type(key, *body));
    response.access_control_allow_origin = std::string(page_origin);
    response.body = std::move(*body);
    return response;
}

}  // namespace quillmere
