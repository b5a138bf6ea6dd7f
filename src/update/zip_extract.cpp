/*
 * Unpacks a ZIP archive into a folder with libzip, and looks in a folder for an installer.
 * extract_zip walks the entries in index order. Each name must pass safe_relative_path, and each
 * entry from a Unix system must be a plain file or a folder. Folders and files are created only
 * while an UpdateFolderWrite object tests true. Decompressed bytes are counted across all entries
 * against the limit. The first failed check ends the call with an UpdateError, and files written
 * before it stay on disk. find_installer then looks at the top level of the unpacked folder.
 */
#include "update/zip_extract.hpp"

#include "update/update_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::update {
namespace {

// Every refusal made here carries the archive error kind; failures to create folders are built
// separately with the file-system kind.
std::unexpected<UpdateError> refused(std::string detail) {
    return std::unexpected(UpdateError{UpdateErrorKind::archive, std::move(detail)});
}

// zip_discard closes the archive without writing anything back, which suits an archive opened
// read-only.
struct ArchiveCloser {
    void operator()(zip_t* archive) const noexcept { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* file) const noexcept { zip_fclose(file); }
};

// The entry's path below the folder, or nothing when the name could lead elsewhere.
std::optional<std::filesystem::path> safe_relative_path(std::string_view name) {
    // Absolute names, backslashes and colons refuse the whole name before it is split.
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find(':') != std::string_view::npos)
        return std::nullopt;
    // Only one trailing slash is dropped. "a//" leaves "a/", whose last part is empty and is
    // refused.
    if (name.ends_with('/')) name.remove_suffix(1);
    std::filesystem::path path;
    while (true) {
        const auto slash = name.find('/');
        const auto part = name.substr(0, slash);
        // Empty, "." and ".." parts are refused anywhere in the name: "a//b" and "a/../b" both
        // give nothing.
        if (part.empty() || part == "." || part == "..") return std::nullopt;
        path /= std::string(part);
        if (slash == std::string_view::npos) return path;
        name.remove_prefix(slash + 1);
    }
}

bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        // An interrupted write is retried. Zero bytes or any other error fails the whole write.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::expected<void, UpdateError> extract_zip(int fd, const std::filesystem::path& into, std::uint64_t max_size) {
    // libzip takes over the duplicate on success, while the caller's descriptor stays open. The
    // duplicate shares the file offset, and the seek moves it to the start before libzip reads.
    const int own = ::dup(fd);
    if (own < 0) return refused("the package cannot be opened");
    ::lseek(own, 0, SEEK_SET);
    int error = 0;
    // ZIP_CHECKCONS asks libzip for extra consistency checks when it opens the archive.
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_fdopen(own, ZIP_RDONLY | ZIP_CHECKCONS, &error));
    // The duplicate is closed here because zip_fdopen did not take it over when it failed.
    if (!archive) {
        ::close(own);
        return refused("not a readable archive");
    }

    // One count for the whole archive, so the limit covers the sum of all entries, not each entry
    // alone.
    std::uint64_t written = 0;
    std::vector<char> buffer(1u << 16);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        // The raw name is the stored bytes, so the path checks see exactly what becomes the path
        // on disk.
        const char* raw_name = zip_get_name(archive.get(), index, ZIP_FL_ENC_RAW);
        if (!raw_name) return refused("an entry without a name");
        const std::string_view name(raw_name);
        const auto relative = safe_relative_path(name);
        if (!relative) return refused("entry \"" + std::string(name) + "\" would land outside the folder");

        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive.get(), index, 0, &system, &attributes) != 0)
            return refused("entry \"" + std::string(name) + "\" cannot be read");
        const bool directory = name.ends_with('/');
        // For Unix entries the mode lies in the upper 16 bits of the external attributes. A type
        // of 0 is let through. Attributes from other systems are not checked.
        if (system == ZIP_OPSYS_UNIX) {
            const auto type = (attributes >> 16) & S_IFMT;
            if (type != 0 && type != S_IFREG && type != S_IFDIR)
                return refused("entry \"" + std::string(name) + "\" is a link or a device");
        }

        const auto target = into / *relative;
        std::error_code ec;
        // The folders are created only while the UpdateFolderWrite object tests true. Otherwise
        // the step counts as cancelled, and the call reports a file-system error.
        if (const UpdateFolderWrite write; write)
            std::filesystem::create_directories(directory ? target : target.parent_path(), ec);
        else
            ec = std::make_error_code(std::errc::operation_canceled);
        if (ec) return std::unexpected(UpdateError{UpdateErrorKind::file_system, "cannot create " + target.string()});
        if (directory) continue;

        // Only file entries reach this point; a name ending in a slash was created as a folder
        // above.
        std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(archive.get(), index, 0));
        if (!entry) return refused("entry \"" + std::string(name) + "\" cannot be opened");
        // out stays -1 when the guard tests false, so that case gets the same refusal as a failed
        // open.
        int out = -1;
        if (const UpdateFolderWrite write; write)
            out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
        if (out < 0) return refused("entry \"" + std::string(name) + "\" cannot be created (given twice?)");
        bool ok = true;
        while (true) {
            // Reads decompressed data in 64 KiB chunks. A negative count is a read error, and zero
            // is the end of the entry.
            const zip_int64_t n = zip_fread(entry.get(), buffer.data(), buffer.size());
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0) break;
            written += static_cast<std::uint64_t>(n);
            // written grows before the chunk is written, so the chunk that crosses the limit is
            // never written. With a limit of 100 and two 64 KiB-or-less chunks of 64 bytes, the
            // second brings written to 128 and stops.
            if (written > max_size || !write_all(out, buffer.data(), static_cast<std::size_t>(n))) {
                ok = false;
                break;
            }
        }
        ::close(out);
        // The limit is tested before ok, so crossing it is reported as the limit rather than as a
        // broken entry.
        if (written > max_size) return refused("the archive unpacks to more than the limit");
        if (!ok) return refused("entry \"" + std::string(name) + "\" cannot be unpacked");
    }
    return {};
}

// An error opening the folder leaves an empty range, so an unreadable folder gives nothing.
std::optional<FoundInstaller> find_installer(const std::filesystem::path& folder) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        const auto extension = entry.path().extension().string();
        // The extension comparison is exact and case-sensitive: "SETUP.EXE" is not found.
        if (extension == ".exe") return FoundInstaller{entry.path(), InstallerKind::nsis};
        if (extension == ".msi") return FoundInstaller{entry.path(), InstallerKind::msi};
    }
    return std::nullopt;
}

}  // namespace quillmere::update
