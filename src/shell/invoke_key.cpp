/*
 * Makes the per-start invoke key from OpenSSL's random source and checks candidates against it in
 * constant time.
 */
#include "shell/invoke_key.hpp"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <array>
#include <stdexcept>

namespace quillmere::shell {

InvokeKey InvokeKey::generate() {
    std::array<unsigned char, 32> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
        throw std::runtime_error("no random source for the invoke key");
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        // High nibble first: the byte 0xa3 becomes "a3".
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 0x0f]);
    }
    // Wipes the raw bytes so only the hex text keeps the key.
    OPENSSL_cleanse(bytes.data(), bytes.size());
    return InvokeKey(std::move(text));
}

bool InvokeKey::matches(std::string_view candidate) const noexcept {
    // The length is no secret (every key has 64 digits); the content is compared without early exit.
    if (text_.empty() || candidate.size() != text_.size()) return false;
    return CRYPTO_memcmp(candidate.data(), text_.data(), text_.size()) == 0;
}

}  // namespace quillmere::shell
