#pragma once

#include "config/package_details.hpp"
#include "update/update_error.hpp"

#include <expected>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace quillmere::update {

/// A new folder in `temp_root` named "<product>-<version>-updater-" and six random characters.
std::expected<std::filesystem::path, UpdateError> make_update_folder(const std::filesystem::path& temp_root,
                                                                     std::string_view product, const SemanticVersion& version);

/// The folder of an install under way: removed with everything in it when this object goes, unless
/// kept for an installer that started, and also when the program ends meanwhile. The program ends
/// through std::quick_exit (a normal quit and a fatal error alike), whose handlers remove every such
/// folder; no destructor runs then.
class PendingUpdateFolder {
public:
    explicit PendingUpdateFolder(std::filesystem::path folder);
    PendingUpdateFolder(const PendingUpdateFolder&) = delete;
    PendingUpdateFolder& operator=(const PendingUpdateFolder&) = delete;
    ~PendingUpdateFolder();

    const std::filesystem::path& path() const noexcept { return folder_; }
    /// A started installer runs from the folder after the program has ended: it is left to it.
    void keep() noexcept;

private:
    std::filesystem::path folder_;
    bool kept_ = false;
};

/// Held while a file or folder is made inside an update folder, so that the program's end cannot
/// remove the folder between the check and the making; false once the program is ending, when
/// nothing may be made any more.
class UpdateFolderWrite {
public:
    UpdateFolderWrite();
    explicit operator bool() const noexcept { return open_; }

private:
    std::unique_lock<std::mutex> hold_;
    bool open_;
};

/// What the program's end runs (a quick-exit handler): from now on nothing is made in an update
/// folder, and every pending one is removed.
void remove_pending_update_folders() noexcept;

/// "<product>-<version>-installer.<extension>": the name a written installer gets.
std::string installer_file_name(std::string_view product, const SemanticVersion& version, std::string_view extension);

}  // namespace quillmere::update
