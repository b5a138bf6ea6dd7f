/*
 * Turns a verified, staged package into a running installer. The first bytes decide the kind. An
 * archive is unpacked into a new update folder and searched for an installer, while a bare NSIS or
 * MSI file is copied there under a name built from the product and version. installer_parameters
 * then builds the command text, and the launcher runs either the NSIS installer itself or msiexec.
 * The folder guard is told to keep the folder only once the launch succeeds.
 */
#include "update/package_install.hpp"

#include "update/package_kind.hpp"
#include "update/update_folder.hpp"
#include "update/zip_extract.hpp"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

namespace quillmere::update {
namespace {

std::unexpected<UpdateError> file_error(std::string detail) {
    return std::unexpected(UpdateError{UpdateErrorKind::file_system, std::move(detail)});
}

// Copies the staged bytes into a new file of that name.
std::expected<void, UpdateError> write_installer(const StagedPackage& package, const std::filesystem::path& file) {
    int out = -1;
    // The file is opened only while the UpdateFolderWrite guard is held. O_EXCL refuses a file
    // that already exists, and O_NOFOLLOW refuses a symbolic link at that name.
    if (const UpdateFolderWrite write; write)
        out = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    if (out < 0) return file_error("cannot create " + file.string());
    off_t offset = 0;
    bool ok = true;
    while (static_cast<std::uint64_t>(offset) < package.size()) {
        // sendfile moves offset forward itself. A return of 0 before the end counts as a failure,
        // so a package shorter than its recorded size cannot loop forever.
        const ssize_t n = ::sendfile(out, package.fd(), &offset, package.size() - static_cast<std::uint64_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
    }
    // A failing close is reported the same way as a failed copy.
    ok &= ::close(out) == 0;
    if (!ok) return file_error("cannot write " + file.string());
    return {};
}

}  // namespace

std::expected<StartedInstaller, UpdateError> install_package(const StagedPackage& package, const AvailableUpdate& update,
                                                             const UpdateClient& client, const std::filesystem::path& temp_root,
                                                             const InstallerLauncher& launch, const char* system_root) {
    std::array<std::byte, 8> head{};
    // Eight bytes cover the longest signature recognise_package compares. A shorter package passes
    // only the bytes it has.
    const auto n = package.read_at(0, head);
    if (n < 0) return file_error("the staged package cannot be read");
    const PackageKind kind = recognise_package(std::span(head).first(static_cast<std::size_t>(n)));
    if (kind == PackageKind::not_installer)
        return std::unexpected(UpdateError{UpdateErrorKind::not_installer, "the package is not an installer"});

    // The folder goes on every way this ends without a started installer, the program's end
    // included.
    auto guard = make_update_folder(temp_root, client.product_name, update.version);
    if (!guard) return std::unexpected(guard.error());
    const std::filesystem::path& folder = guard->path();

    FoundInstaller installer;
    if (kind == PackageKind::zip) {
        if (auto unpacked = extract_zip(package.fd(), folder); !unpacked) return std::unexpected(unpacked.error());
        auto found = find_installer(folder);
        if (!found) return std::unexpected(UpdateError{UpdateErrorKind::no_installer, "the archive holds no installer"});
        installer = std::move(*found);
    } else {
        installer.kind = kind == PackageKind::nsis ? InstallerKind::nsis : InstallerKind::msi;
        installer.path = folder / installer_file_name(client.product_name, update.version,
                                                      installer.kind == InstallerKind::nsis ? "exe" : "msi");
        if (auto written = write_installer(package, installer.path); !written) return std::unexpected(written.error());
    }

    StartedInstaller started;
    started.parameters = installer_parameters(installer.kind, client.install_mode, installer.path.string(), client.arguments,
                                              client.installer_args);
    // An MSI package is not run directly: msiexec runs it, with /i and the package path in the
    // parameters.
    started.file = installer.kind == InstallerKind::nsis ? installer.path : std::filesystem::path(msiexec_path(system_root));
    if (!launch(started.file, started.parameters))
        return std::unexpected(UpdateError{UpdateErrorKind::not_started, "the installer did not start"});
    guard->keep();
    return started;
}

}  // namespace quillmere::update
