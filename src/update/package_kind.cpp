/*
 * Tells an update package's kind from its leading bytes by comparing them with fixed signatures,
 * checking the archive signatures first.
 */
#include "update/package_kind.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

namespace quillmere::update {
namespace {

template <std::size_t N>
bool starts_with(std::span<const std::byte> head, const std::array<std::uint8_t, N>& magic) {
    // A head shorter than the signature never matches, so an empty or one-byte head ends as
    // not_installer.
    return head.size() >= N && std::ranges::equal(head.first(N), magic, [](std::byte a, std::uint8_t b) {
               return std::to_integer<std::uint8_t>(a) == b;
           });
}

}  // namespace

PackageKind recognise_package(std::span<const std::byte> head) {
    constexpr std::array<std::uint8_t, 4> zip_local{0x50, 0x4B, 0x03, 0x04};
    constexpr std::array<std::uint8_t, 4> zip_empty{0x50, 0x4B, 0x05, 0x06};
    constexpr std::array<std::uint8_t, 4> zip_spanned{0x50, 0x4B, 0x07, 0x08};
    constexpr std::array<std::uint8_t, 8> zip_pk00{0x50, 0x4B, 0x30, 0x30, 0x50, 0x4B, 0x03, 0x04};
    constexpr std::array<std::uint8_t, 2> mz{0x4D, 0x5A};
    constexpr std::array<std::uint8_t, 8> msi{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (starts_with(head, zip_local) || starts_with(head, zip_empty) || starts_with(head, zip_spanned) ||
        starts_with(head, zip_pk00))
        return PackageKind::zip;
    // Any file starting with the two MZ bytes counts as an NSIS installer; no further byte of the
    // head is checked.
    if (starts_with(head, mz)) return PackageKind::nsis;
    if (starts_with(head, msi)) return PackageKind::msi;
    return PackageKind::not_installer;
}

}  // namespace quillmere::update
