/*
 * Builds the salted password hash and the UUID-based client id and registration salt.
 * hash_password takes SHA-512 of salt + password, digests that digest 999 more times,
 * base64-encodes the result and puts the salt in front. The buffers holding secrets are wiped on
 * every exit. make_uuid_v4 stamps the version and variant bits, and uuid_text formats the bytes
 * that the id and salt helpers build on.
 */
#include "cockatrice/connection/password_hash.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstdio>

namespace quillmere::cockatrice::connection {

namespace {

constexpr int hash_rounds = 1000;
constexpr std::size_t digest_size = 64;
// 64 bytes make 22 three-byte groups (the last one partial), and each group gives 4 characters, so
// 22 × 4 = 88.
constexpr std::size_t base64_size = 88;  // 64 bytes → 88 characters with padding

// Wipes a small buffer when it goes out of scope, whatever path leaves the function.
struct Cleanse {
    void* data;
    std::size_t size;
    ~Cleanse() { OPENSSL_cleanse(data, size); }
};

}  // namespace

SecretString hash_password(std::string_view password, std::string_view salt) {
    std::string input;
    input.reserve(salt.size() + password.size());
    input.append(salt);
    input.append(password);

    std::array<unsigned char, digest_size> digest{};
    // Declared right after the digest so that the wipe runs on every exit, including an exception
    // from a later string allocation.
    Cleanse wipe_digest{digest.data(), digest.size()};
    unsigned int length = 0;
    EVP_Digest(input.data(), input.size(), digest.data(), &length, EVP_sha512(), nullptr);
    // The plain salt + password copy is wiped as soon as the first digest is taken.
    wipe_string(input);
    // The count starts at 1 because the first digest counts, making 1000 digests in all.
    for (int round = 1; round < hash_rounds; ++round)
        EVP_Digest(digest.data(), digest.size(), digest.data(), &length, EVP_sha512(), nullptr);

    // The extra byte holds the NUL that EVP_EncodeBlock writes after the 88 characters.
    std::array<unsigned char, base64_size + 1> encoded{};
    Cleanse wipe_encoded{encoded.data(), encoded.size()};
    EVP_EncodeBlock(encoded.data(), digest.data(), static_cast<int>(digest.size()));

    std::string text;
    text.reserve(salt.size() + base64_size);
    text.append(salt);
    // Exactly 88 characters are copied, leaving out the NUL.
    text.append(reinterpret_cast<const char*>(encoded.data()), base64_size);
    return SecretString(std::move(text));
}

UuidBytes make_uuid_v4(UuidBytes random) noexcept {
    // The version nibble becomes 4 and the top two bits of byte 8 become 10. For example, 0xFF
    // becomes 0x4F in byte 6 and 0xBF in byte 8.
    random[6] = static_cast<std::uint8_t>((random[6] & 0x0F) | 0x40);
    random[8] = static_cast<std::uint8_t>((random[8] & 0x3F) | 0x80);
    return random;
}

std::string uuid_text(const UuidBytes& uuid) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < uuid.size(); ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 give groups of 8-4-4-4-12 digits: 32 digits and 4
        // hyphens make 36 characters.
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(digits[uuid[i] >> 4]);
        out.push_back(digits[uuid[i] & 0x0F]);
    }
    return out;
}

std::string client_id_from_uuid(const UuidBytes& uuid) { return "quillmere-" + uuid_text(uuid); }

std::string registration_salt_from_uuid(const UuidBytes& uuid) {
    std::string text = uuid_text(uuid);
    std::string salt;
    for (char c : text) {
        if (c == '-') continue;
        salt.push_back(c);
        // The 16 digits cover the first three groups (8 + 4 + 4). The third group begins with the
        // version nibble, so the salt's 13th character is always '4'.
        if (salt.size() == 16) break;
    }
    return salt;
}

}  // namespace quillmere::cockatrice::connection
