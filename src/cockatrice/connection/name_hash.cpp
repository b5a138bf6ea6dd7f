/*
 * Computes keyed SipHash-1-3 over byte strings and provides one process-wide key. little_endian
 * reads 8-byte words in the same order on every host. SipState holds the four lanes, and siphash13
 * compresses each word with one round, then runs three final rounds. process_hash_key draws its
 * key once, through OpenSSL's RAND_bytes, and falls back to hashing the time and a stack address
 * with siphash13 itself.
 */
#include "cockatrice/connection/name_hash.hpp"

#include <openssl/rand.h>

#include <array>
#include <bit>
#include <chrono>
#include <cstring>

namespace quillmere::cockatrice::connection {

namespace {

std::uint64_t little_endian(const unsigned char* bytes) noexcept {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    // Swapping on big-endian hosts makes every host read the bytes the same way, so hashes match
    // across hosts.
    if constexpr (std::endian::native == std::endian::big) word = std::byteswap(word);
    return word;
}

struct SipState {
    std::uint64_t v0, v1, v2, v3;

    void round() noexcept {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    }
    // One round per word: the word is mixed into v3 before the round and into v0 after it.
    void compress(std::uint64_t word) noexcept {
        v3 ^= word;
        round();
        v0 ^= word;
    }
};

HashKey draw_key() noexcept {
    std::array<unsigned char, 16> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        // Without the system's generator: the start time and where this process's stack lies, which
        // differ from one run to the next; weaker, but never a key a peer knows in advance.
        const std::uint64_t time = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        const std::uint64_t place = reinterpret_cast<std::uintptr_t>(&bytes);
        const HashKey mixer{time, place};
        // Two different texts under the same mixer key give the two key halves.
        const std::uint64_t k0 = siphash13(mixer, "k0"), k1 = siphash13(mixer, "k1");
        std::memcpy(bytes.data(), &k0, sizeof k0);
        std::memcpy(bytes.data() + sizeof k0, &k1, sizeof k1);
    }
    return HashKey{little_endian(bytes.data()), little_endian(bytes.data() + 8)};
}

}  // namespace

std::uint64_t siphash13(const HashKey& key, std::string_view bytes) noexcept {
    // Each lane starts as a fixed constant XORed with one half of the key.
    SipState state{0x736f6d6570736575ULL ^ key.k0, 0x646f72616e646f6dULL ^ key.k1, 0x6c7967656e657261ULL ^ key.k0,
                   0x7465646279746573ULL ^ key.k1};
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // whole is the size rounded down to a multiple of 8: 13 bytes give 8 whole bytes and 5 left
    // over.
    const std::size_t whole = bytes.size() & ~std::size_t{7};
    for (std::size_t at = 0; at < whole; at += 8) state.compress(little_endian(data + at));
    // The last word: the bytes left over, and the length's low byte on top.
    std::uint64_t last = static_cast<std::uint64_t>(bytes.size()) << 56;
    for (std::size_t i = 0; whole + i < bytes.size(); ++i) last |= std::uint64_t{data[whole + i]} << (8 * i);
    state.compress(last);
    // This finalization step comes before the three closing rounds.
    state.v2 ^= 0xff;
    for (int i = 0; i < 3; ++i) state.round();
    return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

const HashKey& process_hash_key() noexcept {
    // A function-local static is initialized once, even when several threads call first, so every
    // caller gets the same key.
    static const HashKey key = draw_key();
    return key;
}

}  // namespace quillmere::cockatrice::connection
