/*
 * Builds protobuf wire bytes by hand so codec tests can feed exact encodings. varint writes
 * base-128 groups and key packs a field number with a wire type. cat, ld, text and repeat join
 * these into whole fields and padded payloads.
 */
#pragma once

// Small builders of raw protobuf bytes for the codec tests.

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace quillmere::cockatrice::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes varint(std::uint64_t v) {
    Bytes out;
    // Emits seven bits per byte, low group first, with the top bit set on all but the last byte;
    // 300 gives 0xAC 0x02.
    while (v >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

// Field 1 with wire type 2 gives (1 << 3) | 2 = 10.
inline Bytes key(std::uint32_t field, std::uint32_t wire_type) { return varint((std::uint64_t{field} << 3) | wire_type); }

inline Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (auto const& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

/// A length-delimited field: key, length, content.
inline Bytes ld(std::uint32_t field, const Bytes& content) { return cat({key(field, 2), varint(content.size()), content}); }

inline Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

inline Bytes repeat(const Bytes& unit, std::size_t times) {
    Bytes out;
    out.reserve(unit.size() * times);
    for (std::size_t i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

}  // namespace quillmere::cockatrice::test
