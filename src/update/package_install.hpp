#pragma once

#include "update/installer_launcher.hpp"
#include "update/installer_parameters.hpp"
#include "update/staged_package.hpp"
#include "update/update_check.hpp"
#include "update/update_client.hpp"

#include <expected>
#include <filesystem>

namespace quillmere::update {

/// What was started.
struct StartedInstaller {
    std::filesystem::path file;
    std::string parameters;
};

/// Installs a verified package: recognises it, writes it (or unpacks an archive) into a new folder
/// in `temp_root`, builds the parameter text and has `launch` start the installer. Fails when the
/// package is no installer, a file cannot be written, or the installer does not start; the folder is
/// then removed with everything in it. Only a started installer's folder stays, for the installer.
std::expected<StartedInstaller, UpdateError> install_package(const StagedPackage& package, const AvailableUpdate& update,
                                                             const UpdateClient& client, const std::filesystem::path& temp_root,
                                                             const InstallerLauncher& launch, const char* system_root);

}  // namespace quillmere::update
