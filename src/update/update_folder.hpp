#pragma once

#include "config/package_details.hpp"
#include "update/update_error.hpp"

#include <expected>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace quillmere::update {

/// The folder of an install under way: removed with everything in it when this object goes, unless
/// kept for an installer that started, and also when the program ends meanwhile. The program ends
/// through std::quick_exit (a normal quit and a fatal error alike), whose handlers remove every such
/// folder; no destructor runs then.
class PendingUpdateFolder {
public:
    PendingUpdateFolder(PendingUpdateFolder&& other) noexcept;
    PendingUpdateFolder& operator=(PendingUpdateFolder&&) = delete;
    ~PendingUpdateFolder();

    const std::filesystem::path& path() const noexcept { return folder_; }
    /// A started installer runs from the folder after the program has ended: it is left to it.
    void keep() noexcept;

private:
    friend std::expected<PendingUpdateFolder, UpdateError> make_update_folder(const std::filesystem::path&, std::string_view,
                                                                              const SemanticVersion&);
    explicit PendingUpdateFolder(std::filesystem::path&& folder) noexcept : folder_(std::move(folder)) {}

    std::filesystem::path folder_;
    bool kept_ = false;  // also true once moved from: nothing of the folder is left to this object
};

/// A new folder in `temp_root` named "<product>-<version>-updater-" and six random characters, for
/// an install under way. It is made and entered in the list the program's end removes in one step,
/// under that list's lock, and only while the program is not ending: no end can come between the two
/// and leave the folder behind.
std::expected<PendingUpdateFolder, UpdateError> make_update_folder(const std::filesystem::path& temp_root,
                                                                   std::string_view product, const SemanticVersion& version);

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
