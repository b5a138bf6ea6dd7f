#pragma once

#include "update/update_error.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>

namespace quillmere::update {

/// A downloaded package on its way to verification: an unnamed file in the temporary folder that
/// nobody else can open or change. It never appears under a name; only a verified package is
/// copied to its final place.
class StagedPackage {
public:
    /// A new, empty, unnamed file in `folder`.
    static std::expected<StagedPackage, UpdateError> create(const std::filesystem::path& folder);

    StagedPackage(StagedPackage&& other) noexcept : fd_(other.fd_), size_(other.size_) { other.fd_ = -1; }
    StagedPackage& operator=(StagedPackage&& other) noexcept;
    StagedPackage(const StagedPackage&) = delete;
    StagedPackage& operator=(const StagedPackage&) = delete;
    ~StagedPackage();

    /// Appends bytes; false when the file cannot be written.
    bool append(std::span<const std::byte> bytes);
    /// Reads up to `into.size()` bytes at `offset`; the count read, or -1.
    std::ptrdiff_t read_at(std::uint64_t offset, std::span<std::byte> into) const;
    std::uint64_t size() const noexcept { return size_; }
    int fd() const noexcept { return fd_; }

private:
    explicit StagedPackage(int fd) noexcept : fd_(fd) {}
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

}  // namespace quillmere::update
