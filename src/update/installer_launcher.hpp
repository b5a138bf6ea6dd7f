#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace quillmere::update {

/// Starts an installer with its parameter text; true only when it was started.
using InstallerLauncher = std::function<bool(const std::filesystem::path& file, const std::string& parameters)>;

/// This platform's launcher. Windows: the shell's "open" of the file with the parameters, shown
/// normally. Linux: no Windows installer can run here, so nothing is started; a test build records
/// the file and the parameters instead (see test_trust.hpp).
bool start_installer(const std::filesystem::path& file, const std::string& parameters);

}  // namespace quillmere::update
