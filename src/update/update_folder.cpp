/*
 * Keeps a process-wide list of temporary update folders, so that both the owning object and the
 * quick-exit handler can remove them. The list, its lock and an ending flag live in a heap object
 * that is never freed. Every change to the list, and the removal at the end, happens under that
 * lock. Once `remove_pending_update_folders` sets the flag, `make_update_folder` refuses new
 * folders and `UpdateFolderWrite` reports false.
 */
#include "update/update_folder.hpp"

#include "update/version_order.hpp"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace quillmere::update {
namespace {

// The folders of installs under way. Never destroyed: the program may end while an install runs.
struct PendingFolders {
    std::mutex lock;
    bool ending = false;
    std::vector<std::filesystem::path> folders;
};

PendingFolders& pending_folders() {
    // The object is allocated with new and never deleted, so no static destructor can tear the
    // list down while a handler still uses it.
    static auto* pending = new PendingFolders;
    return *pending;
}

void remove_all_quietly(const std::filesystem::path& folder) noexcept {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);  // links inside are removed, never followed
}

}  // namespace

void remove_pending_update_folders() noexcept {
    PendingFolders& pending = pending_folders();
    std::lock_guard guard(pending.lock);
    pending.ending = true;
    for (const auto& folder : pending.folders) remove_all_quietly(folder);
}

PendingUpdateFolder::PendingUpdateFolder(PendingUpdateFolder&& other) noexcept
    : folder_(std::move(other.folder_)), kept_(other.kept_) {
    // Marking the source kept makes its destructor do nothing, so only the new object removes the
    // folder.
    other.kept_ = true;
}

namespace {

// Callers must hold the list's lock. A folder that is not in the list is ignored.
void forget(const std::filesystem::path& folder) noexcept {
    PendingFolders& pending = pending_folders();
    if (const auto it = std::find(pending.folders.begin(), pending.folders.end(), folder); it != pending.folders.end())
        pending.folders.erase(it);
}

}  // namespace

PendingUpdateFolder::~PendingUpdateFolder() {
    if (kept_) return;
    std::lock_guard guard(pending_folders().lock);
    forget(folder_);
    remove_all_quietly(folder_);
}

void PendingUpdateFolder::keep() noexcept {
    std::lock_guard guard(pending_folders().lock);
    forget(folder_);
    kept_ = true;
}

// hold_ is declared before open_, so the lock is taken first and the ending flag is read under it.
UpdateFolderWrite::UpdateFolderWrite() : hold_(pending_folders().lock), open_(!pending_folders().ending) {}

std::expected<PendingUpdateFolder, UpdateError> make_update_folder(const std::filesystem::path& temp_root,
                                                                   std::string_view product, const SemanticVersion& version) {
    // The function-local static registers the quick-exit handler once, on the first call.
    static const bool registered = std::at_quick_exit(remove_pending_update_folders) == 0;
    (void)registered;
    // mkdtemp draws the six characters from letters and digits and creates the folder for this
    // user alone, failing rather than reusing a folder that exists.
    std::string pattern = (temp_root / (std::string(product) + "-" + version_text(version) + "-updater-XXXXXX")).string();
    PendingFolders& pending = pending_folders();
    std::lock_guard guard(pending.lock);
    if (pending.ending)
        return std::unexpected(UpdateError{UpdateErrorKind::file_system, "no temporary folder: the program is ending"});
    if (!::mkdtemp(pattern.data()))
        return std::unexpected(UpdateError{UpdateErrorKind::file_system, "no temporary folder in " + temp_root.string()});
    std::filesystem::path folder;
    try {
        // Converting the path or growing the list may throw. The catch removes the just-made empty
        // folder so that nothing outside the list is left behind.
        folder = pattern;
        pending.folders.push_back(folder);
    } catch (...) {
        ::rmdir(pattern.c_str());  // still empty, and in no list
        throw;
    }
    return PendingUpdateFolder(std::move(folder));
}

std::string installer_file_name(std::string_view product, const SemanticVersion& version, std::string_view extension) {
    return std::string(product) + "-" + version_text(version) + "-installer." + std::string(extension);
}

}  // namespace quillmere::update
