#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quillmere {

/// One embedded file: its key ("/" + path inside dist) and its bytes as one brotli stream.
struct EmbeddedAsset {
    std::string_view key;
    std::span<const std::uint8_t> brotli;
    std::size_t size;  // decompressed length, known when the table is generated
};

/// The generated form of a table: entries plus a perfect-hash slot array built at build time.
struct EmbeddedAssetData {
    std::span<const EmbeddedAsset> entries;
    std::span<const std::int16_t> slots;  // slot -> entry index, -1 when empty; size is a power of two
    std::uint64_t seed;
    std::span<const std::string_view> global_hashes;
    struct PageHashes {
        std::string_view page;
        std::span<const std::string_view> hashes;
    };
    std::span<const PageHashes> page_hashes;
};

/// Hash used by the generator and by lookups; both sides must agree on it.
constexpr std::uint64_t asset_key_hash(std::string_view key, std::uint64_t seed) noexcept {
    std::uint64_t h = 0xcbf29ce484222325ull ^ seed;
    for (unsigned char c : key) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 32;
    return h;
}

/// The web application's files, read-only and shared without a lock.
class EmbeddedAssetTable {
public:
    explicit constexpr EmbeddedAssetTable(const EmbeddedAssetData& data) noexcept : data_(&data) {}

    /// The entry stored under exactly this key (case and all), in constant time.
    const EmbeddedAsset* find(std::string_view key) const noexcept;

    /// The decompressed bytes of the file under this key, or nothing.
    std::optional<std::vector<std::uint8_t>> get(std::string_view key) const;

    std::span<const EmbeddedAsset> entries() const noexcept { return data_->entries; }

    /// Calls fn(key, bytes) for every file, in key order.
    template <class Fn>
    void for_each(Fn&& fn) const {
        for (const EmbeddedAsset& entry : data_->entries) {
            auto bytes = decompress(entry);
            if (bytes) fn(entry.key, std::span<const std::uint8_t>(*bytes));
        }
    }

    /// Content-security hashes meant for every page ("'sha256-…'" source expressions).
    std::span<const std::string_view> global_hashes() const noexcept { return data_->global_hashes; }
    /// Content-security hashes of one page; empty when the page has none.
    std::span<const std::string_view> page_hashes(std::string_view page) const noexcept;

    /// Decompresses one entry in full; nothing when its stream is damaged.
    static std::optional<std::vector<std::uint8_t>> decompress(const EmbeddedAsset& entry);

private:
    const EmbeddedAssetData* data_;
};

/// The table generated from dist/ when the program is built.
const EmbeddedAssetTable& embedded_web_assets() noexcept;

}  // namespace quillmere
