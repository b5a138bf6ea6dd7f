#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace quillmere::update {

/// A minisign public key: the key id and the Ed25519 key.
struct MinisignPublicKey {
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 32> key{};
};

/// A minisign signature file: prehashed ("ED", over the BLAKE2b-512 digest of the file) or legacy
/// ("Ed", over the file itself), with the trusted comment and its global signature.
struct MinisignSignature {
    bool prehashed = false;
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 64> signature{};
    std::string trusted_comment;
    std::array<std::uint8_t, 64> global_signature{};
};

/// Standard base64 with padding into bytes; nothing for other text.
std::expected<std::string, std::string> decode_base64(std::string_view text);

/// Reads the text of a public-key file: "untrusted comment: ..." then the key line.
std::expected<MinisignPublicKey, std::string> read_minisign_public_key(std::string_view file);

/// Reads the text of a signature file: untrusted comment, signature line, "trusted comment: ...",
/// global signature line.
std::expected<MinisignSignature, std::string> read_minisign_signature(std::string_view file);

/// The BLAKE2b-512 state a prehashed signature is checked against, fed in pieces.
class PackageHasher {
public:
    PackageHasher();
    void update(std::span<const std::byte> bytes);
    std::array<std::uint8_t, 64> finish();

private:
    alignas(64) std::array<unsigned char, 384> state_{};
};

/// Checks a signature whose message is known: the key ids must match, the signature must verify
/// over `message` (the package for a legacy signature, its BLAKE2b-512 digest for a prehashed one),
/// and the global signature over the signature and the trusted comment must verify.
std::expected<void, std::string> verify_minisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                                                 std::span<const std::byte> message);

/// Checks a signature over package bytes held in memory, prehashed or legacy.
std::expected<void, std::string> verify_minisign_bytes(const MinisignPublicKey& key, const MinisignSignature& signature,
                                                       std::span<const std::byte> package);

}  // namespace quillmere::update
