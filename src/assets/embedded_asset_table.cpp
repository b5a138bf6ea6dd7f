#include "assets/embedded_asset_table.hpp"

#include <brotli/decode.h>

namespace quillmere {

const EmbeddedAsset* EmbeddedAssetTable::find(std::string_view key) const noexcept {
    const auto slots = data_->slots;
    if (slots.empty()) return nullptr;
    const auto slot = asset_key_hash(key, data_->seed) & (slots.size() - 1);
    const auto index = slots[slot];
    if (index < 0) return nullptr;
    const EmbeddedAsset& entry = data_->entries[static_cast<std::size_t>(index)];
    return entry.key == key ? &entry : nullptr;
}

std::optional<std::vector<std::uint8_t>> EmbeddedAssetTable::get(std::string_view key) const {
    const EmbeddedAsset* entry = find(key);
    if (!entry) return std::nullopt;
    return decompress(*entry);
}

std::span<const std::string_view> EmbeddedAssetTable::page_hashes(std::string_view page) const noexcept {
    for (const auto& p : data_->page_hashes)
        if (p.page == page) return p.hashes;
    return {};
}

std::optional<std::vector<std::uint8_t>> EmbeddedAssetTable::decompress(const EmbeddedAsset& entry) {
    // The generator records each file's length, so one exact allocation and one decoder call suffice.
    std::vector<std::uint8_t> out(entry.size);
    std::size_t decoded = out.size();
    const auto result = BrotliDecoderDecompress(entry.brotli.size(), entry.brotli.data(), &decoded, out.data());
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != entry.size) return std::nullopt;
    return out;
}

}  // namespace quillmere
