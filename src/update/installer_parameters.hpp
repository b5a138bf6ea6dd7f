#pragma once

#include "update/update_client.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace quillmere::update {

/// The two kinds of installer the update starts.
enum class InstallerKind { nsis, msi };

/// One forwarded argument for an NSIS installer: quoted when empty or holding a space, a tab or a
/// "/"; quotes escaped with a backslash, the backslashes before them doubled, and trailing
/// backslashes doubled inside quotes.
std::string escape_nsis_argument(std::string_view argument);

/// One forwarded argument for an MSI package: four quotes when empty; unchanged without a space
/// or quote; otherwise quotes become four quotes and the whole, or for "-name=value" the value,
/// goes between two quotes on each side.
std::string escape_msi_argument(std::string_view argument);

/// The installer's parameter text. `arguments` is the program's own command line (its path first,
/// not forwarded); `installer` is the file's path, quoted into an MSI command line.
std::string installer_parameters(InstallerKind kind, InstallMode mode, std::string_view installer,
                                 const std::vector<std::string>& arguments, const std::vector<std::string>& installer_args);

/// The program that runs an MSI package: "<SYSTEMROOT>\System32\msiexec.exe", or "msiexec.exe"
/// when `system_root` is null.
std::string msiexec_path(const char* system_root);

}  // namespace quillmere::update
