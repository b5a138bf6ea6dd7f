#pragma once

#include <cstdint>
#include <string_view>

namespace quillmere::cockatrice::connection {

/// The 128-bit key of a keyed hash: the key's first and last eight bytes, each read little-endian.
struct HashKey {
    std::uint64_t k0 = 0;
    std::uint64_t k1 = 0;
    friend bool operator==(const HashKey&, const HashKey&) = default;
};

/// SipHash-1-3 of the bytes under the key: a peer that does not know the key cannot choose texts
/// whose hashes fall together.
std::uint64_t siphash13(const HashKey& key, std::string_view bytes) noexcept;

/// This process's key for hashing names a server sends: drawn at random on first use, the same
/// from then on.
const HashKey& process_hash_key() noexcept;

}  // namespace quillmere::cockatrice::connection
