/*
 * Creates a staging file that has no name in `folder` and fills it. `create` opens the file,
 * `append` writes at the end position the object tracks itself, and `read_at` reads back from any
 * offset. The object alone owns the descriptor. Moving it hands the descriptor over and leaves -1
 * behind, and the destructor closes whatever is still held.
 */
#include "update/staged_package.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace quillmere::update {

std::expected<StagedPackage, UpdateError> StagedPackage::create(const std::filesystem::path& folder) {
    int fd = -1;
#ifdef O_TMPFILE
    // Where O_TMPFILE or the file system lacks support, this call fails and the named fallback
    // below runs instead.
    fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#endif
    if (fd < 0) {
        // File systems without unnamed files: a private name, removed at once.
        std::string name = (folder / "quillmere-package-XXXXXX").string();
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        // Unlinking right after creation leaves the file reachable only through fd, just like the
        // unnamed case.
        if (fd >= 0) ::unlink(name.c_str());
    }
    if (fd < 0) return std::unexpected(UpdateError{UpdateErrorKind::file_system, "no staging file in " + folder.string()});
    return StagedPackage(fd);
}

StagedPackage& StagedPackage::operator=(StagedPackage&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        size_ = other.size_;
        other.fd_ = -1;
    }
    return *this;
}

StagedPackage::~StagedPackage() {
    if (fd_ >= 0) ::close(fd_);
}

bool StagedPackage::append(std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
        // Writing at size_ keeps the append position in the object rather than in the descriptor.
        // A short write advances size_ and loops on the remaining bytes, and a write of zero bytes
        // counts as failure.
        const ssize_t n = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(size_));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        size_ += static_cast<std::uint64_t>(n);
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

std::ptrdiff_t StagedPackage::read_at(std::uint64_t offset, std::span<std::byte> into) const {
    while (true) {
        const ssize_t n = ::pread(fd_, into.data(), into.size(), static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        return n;
    }
}

}  // namespace quillmere::update
