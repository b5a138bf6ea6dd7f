/*
 * Checks a staged package against a minisign public key and signature, both given as base64 of
 * whole minisign files. Each is decoded once into file text and then parsed, and parsing decodes
 * its lines again. For a prehashed signature the package is hashed in pieces; for a legacy one it
 * is mapped. Every failure is reported as a signature error.
 */
#include "update/signature_check.hpp"

#include "update/minisign.hpp"

#include <sys/mman.h>

#include <memory>
#include <vector>

namespace quillmere::update {
namespace {

std::unexpected<UpdateError> refused(std::string detail) {
    return std::unexpected(UpdateError{UpdateErrorKind::signature, std::move(detail)});
}

}  // namespace

std::expected<void, UpdateError> verify_package(const StagedPackage& package, std::string_view pubkey_base64,
                                                std::string_view signature_base64) {
    const auto key_file = decode_base64(pubkey_base64);
    if (!key_file) return refused("public key: " + key_file.error());
    const auto key = read_minisign_public_key(*key_file);
    if (!key) return refused(key.error());
    const auto signature_file = decode_base64(signature_base64);
    if (!signature_file) return refused("signature: " + signature_file.error());
    const auto signature = read_minisign_signature(*signature_file);
    if (!signature) return refused(signature.error());

    std::expected<void, std::string> verified;
    if (signature->prehashed) {
        PackageHasher hasher;
        // The buffer is 1 MiB. A read of zero or fewer bytes before the recorded size is reached
        // fails here rather than looping.
        std::vector<std::byte> buffer(1u << 20);
        std::uint64_t offset = 0;
        while (offset < package.size()) {
            const auto n = package.read_at(offset, buffer);
            if (n <= 0) return refused("the staged package cannot be read");
            hasher.update(std::span(buffer).first(static_cast<std::size_t>(n)));
            offset += static_cast<std::uint64_t>(n);
        }
        const auto digest = hasher.finish();
        verified = verify_minisign(*key, *signature, std::as_bytes(std::span(digest)));
    } else if (package.size() == 0) {
        // An empty package is checked over no bytes without being mapped, because mmap refuses a
        // length of zero.
        verified = verify_minisign(*key, *signature, {});
    } else {
        // A legacy signature covers the bytes themselves; the mapping is backed by the file.
        void* mapped = ::mmap(nullptr, package.size(), PROT_READ, MAP_PRIVATE, package.fd(), 0);
        if (mapped == MAP_FAILED) return refused("the staged package cannot be mapped");
        const auto unmap = [size = package.size()](void* p) { ::munmap(p, size); };
        // The guard unmaps the file on every return, including when verification fails.
        std::unique_ptr<void, decltype(unmap)> guard(mapped, unmap);
        verified = verify_minisign(*key, *signature,
                                   std::span(static_cast<const std::byte*>(mapped), static_cast<std::size_t>(package.size())));
    }
    if (!verified) return refused(verified.error());
    return {};
}

}  // namespace quillmere::update
