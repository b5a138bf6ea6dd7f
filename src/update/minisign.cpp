/*
 * Reads minisign public-key and signature files and checks their Ed25519 signatures with
 * libsodium. The readers split a file into lines, decode the base64 lines and copy fixed-size
 * fields out of the bytes. verify_minisign checks the key id, then the signature over the message,
 * then the global signature over the signature and trusted comment. PackageHasher builds a
 * BLAKE2b-512 digest in pieces for prehashed signatures, and verify_minisign_bytes picks either
 * that digest or the raw bytes.
 */
#include "update/minisign.hpp"

#include <sodium.h>

#include <cstring>
#include <vector>

namespace quillmere::update {
namespace {

// PackageHasher keeps the hash state in a 384-byte buffer that it casts to this type, so the build
// stops if the library's state would not fit.
static_assert(sizeof(crypto_generichash_state) <= 384, "BLAKE2b state does not fit");

// Splits a file into lines without their "\n" or "\r\n"; a last line may lack its newline.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        auto line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        // A final newline ends the last line without adding an empty one: "a\nb\n" gives two
        // lines, and "a\n\nb" gives three.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool init_sodium() {
    // The function-local static runs sodium_init once, even across threads, and each later call
    // returns the cached result, a failure included.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

constexpr std::string_view untrusted_prefix = "untrusted comment: ";
constexpr std::string_view trusted_prefix = "trusted comment: ";
// Far above anything minisign writes; a longer file is refused before it is decoded.
constexpr std::size_t max_file_size = 16 * 1024;

}  // namespace

std::expected<std::string, std::string> decode_base64(std::string_view text) {
    if (!init_sodium()) return std::unexpected("the crypto library did not start");
    // Every four base64 characters give at most three bytes, and the three spare bytes cover input
    // whose length is not a multiple of four. A 56-character key line gets room for 45 bytes.
    std::string out(text.size() / 4 * 3 + 3, '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    // Checking the end pointer refuses text that decodes only in part, such as valid base64
    // followed by other characters.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr, &length,
                          &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        return std::unexpected("not base64");
    out.resize(length);
    return out;
}

std::expected<MinisignPublicKey, std::string> read_minisign_public_key(std::string_view file) {
    if (file.size() > max_file_size) return std::unexpected("public key file too long");
    const auto lines = lines_of(file);
    if (lines.size() != 2) return std::unexpected("a public key file has two lines");
    if (!lines[0].starts_with(untrusted_prefix)) return std::unexpected("the key's comment line is missing");
    const auto raw = decode_base64(lines[1]);
    // The 42 bytes are two algorithm bytes, the 8-byte key id at offset 2 and the 32-byte key at
    // offset 10.
    if (!raw || raw->size() != 42) return std::unexpected("invalid public key");
    if (raw->compare(0, 2, "Ed") != 0) return std::unexpected("unsupported key algorithm");
    MinisignPublicKey key;
    std::memcpy(key.key_id.data(), raw->data() + 2, 8);
    std::memcpy(key.key.data(), raw->data() + 10, 32);
    return key;
}

std::expected<MinisignSignature, std::string> read_minisign_signature(std::string_view file) {
    if (file.size() > max_file_size) return std::unexpected("signature file too long");
    const auto lines = lines_of(file);
    if (lines.size() != 4) return std::unexpected("a signature file has four lines");
    if (!lines[0].starts_with(untrusted_prefix)) return std::unexpected("the signature's comment line is missing");
    const auto raw = decode_base64(lines[1]);
    // The 74 bytes are two algorithm bytes, the 8-byte key id and the 64-byte signature. "ED"
    // marks a prehashed signature and "Ed" a legacy one.
    if (!raw || raw->size() != 74) return std::unexpected("invalid signature");
    MinisignSignature signature;
    if (raw->compare(0, 2, "ED") == 0)
        signature.prehashed = true;
    else if (raw->compare(0, 2, "Ed") != 0)
        return std::unexpected("unsupported signature algorithm");
    std::memcpy(signature.key_id.data(), raw->data() + 2, 8);
    std::memcpy(signature.signature.data(), raw->data() + 10, 64);
    if (!lines[2].starts_with(trusted_prefix)) return std::unexpected("the trusted comment is missing");
    // The prefix is dropped because verify_minisign appends exactly this text to the signature
    // bytes when it checks the global signature.
    signature.trusted_comment = lines[2].substr(trusted_prefix.size());
    const auto global = decode_base64(lines[3]);
    if (!global || global->size() != 64) return std::unexpected("invalid global signature");
    std::memcpy(signature.global_signature.data(), global->data(), 64);
    return signature;
}

PackageHasher::PackageHasher() {
    init_sodium();
    // No key and a 64-byte output make this a plain BLAKE2b-512 hash.
    crypto_generichash_init(reinterpret_cast<crypto_generichash_state*>(state_.data()), nullptr, 0, 64);
}

void PackageHasher::update(std::span<const std::byte> bytes) {
    crypto_generichash_update(reinterpret_cast<crypto_generichash_state*>(state_.data()),
                              reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::array<std::uint8_t, 64> PackageHasher::finish() {
    std::array<std::uint8_t, 64> digest{};
    crypto_generichash_final(reinterpret_cast<crypto_generichash_state*>(state_.data()), digest.data(), digest.size());
    return digest;
}

std::expected<void, std::string> verify_minisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                                                 std::span<const std::byte> message) {
    if (!init_sodium()) return std::unexpected("the crypto library did not start");
    if (signature.key_id != key.key_id) return std::unexpected("the signature was made with another key");
    if (crypto_sign_verify_detached(signature.signature.data(), reinterpret_cast<const unsigned char*>(message.data()),
                                    message.size(), key.key.data()) != 0)
        return std::unexpected("the signature does not verify");
    // The global message is the 64 signature bytes followed by the trusted comment. Changing
    // either one makes this second check fail.
    std::string global(reinterpret_cast<const char*>(signature.signature.data()), signature.signature.size());
    global += signature.trusted_comment;
    if (crypto_sign_verify_detached(signature.global_signature.data(), reinterpret_cast<const unsigned char*>(global.data()),
                                    global.size(), key.key.data()) != 0)
        return std::unexpected("the trusted comment's signature does not verify");
    return {};
}

std::expected<void, std::string> verify_minisign_bytes(const MinisignPublicKey& key, const MinisignSignature& signature,
                                                       std::span<const std::byte> package) {
    // A prehashed signature is checked against the digest of the whole package, fed in one piece.
    if (!signature.prehashed) return verify_minisign(key, signature, package);
    PackageHasher hasher;
    hasher.update(package);
    const auto digest = hasher.finish();
    return verify_minisign(key, signature, std::as_bytes(std::span(digest)));
}

}  // namespace quillmere::update
