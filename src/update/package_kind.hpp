#pragma once

#include <cstddef>
#include <span>

namespace quillmere::update {

/// What a package is, told by its first bytes.
enum class PackageKind { zip, nsis, msi, not_installer };

/// "PK" with 03 04, 05 06 or 07 08, or "PK00PK" 03 04: an archive; "MZ": an NSIS installer;
/// D0 CF 11 E0 A1 B1 1A E1: an MSI package; anything else (and fewer than two bytes): none.
PackageKind recognise_package(std::span<const std::byte> head);

}  // namespace quillmere::update
