#include "assets/embedded_asset_table.hpp"

#include <brotli/decode.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace quillmere {
namespace {

// The decoder's working memory (ring buffer, tables), kept per thread between decodes. Freeing it
// after every request handed it back to the system, and the next request took a page fault for
// each of its pages again: on the large script that cost more than the decoding itself.
class DecoderMemory {
public:
    DecoderMemory() = default;
    DecoderMemory(const DecoderMemory&) = delete;
    DecoderMemory& operator=(const DecoderMemory&) = delete;
    ~DecoderMemory() {
        for (void* base : kept_) std::free(base);
    }

    static void* allocate(void* self, std::size_t size) { return static_cast<DecoderMemory*>(self)->take(size); }
    static void release(void* self, void* block) { static_cast<DecoderMemory*>(self)->give_back(block); }

private:
    // Each block starts with its usable size; the header keeps the block's alignment.
    static constexpr std::size_t header = alignof(std::max_align_t);
    // What one worker keeps at most: the decoder's memory for the largest embedded file fits.
    static constexpr std::size_t max_kept_bytes = std::size_t{16} << 20;

    static std::size_t& size_of(void* base) { return *static_cast<std::size_t*>(base); }

    void* take(std::size_t size) {
        // The smallest kept block that fits, unless it would waste more than the request itself.
        std::size_t best = kept_.size();
        for (std::size_t i = 0; i < kept_.size(); ++i) {
            const std::size_t have = size_of(kept_[i]);
            if (have >= size && have / 2 <= size && (best == kept_.size() || have < size_of(kept_[best]))) best = i;
        }
        void* base = nullptr;
        if (best != kept_.size()) {
            base = kept_[best];
            kept_bytes_ -= size_of(base);
            kept_[best] = kept_.back();
            kept_.pop_back();
        } else {
            base = std::malloc(header + size);
            if (!base) return nullptr;
            size_of(base) = size;
        }
        return static_cast<std::byte*>(base) + header;
    }

    void give_back(void* block) {
        if (!block) return;
        void* base = static_cast<std::byte*>(block) - header;
        const std::size_t size = size_of(base);
        if (kept_bytes_ + size > max_kept_bytes) {
            std::free(base);
            return;
        }
        kept_.push_back(base);
        kept_bytes_ += size;
    }

    std::vector<void*> kept_;
    std::size_t kept_bytes_ = 0;
};

using DecoderPtr = std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)>;

}  // namespace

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
    // The generator records each file's length, so one exact allocation and one decoder pass suffice.
    thread_local DecoderMemory memory;
    DecoderPtr decoder(BrotliDecoderCreateInstance(&DecoderMemory::allocate, &DecoderMemory::release, &memory),
                       &BrotliDecoderDestroyInstance);
    if (!decoder) return std::nullopt;
    std::vector<std::uint8_t> out(entry.size);
    std::size_t available_in = entry.brotli.size();
    const std::uint8_t* next_in = entry.brotli.data();
    std::size_t available_out = out.size();
    std::uint8_t* next_out = out.data();
    std::size_t decoded = 0;
    const auto result =
        BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, &decoded);
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != entry.size) return std::nullopt;
    return out;
}

}  // namespace quillmere
