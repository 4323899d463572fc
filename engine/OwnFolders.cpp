/*
 * Compares a folder's name, case and all, with fixed names and one numbered pattern; the system's
 * names count only at the top of a drive.
 */
#include "engine/OwnFolders.h"

#include <algorithm>
#include <array>

namespace {

// $topdir/.Trash-$uid of the freedesktop.org trash.
bool isUserTrash(std::string_view name)
{
    constexpr std::string_view prefix = ".Trash-";
    // The bare prefix is refused here because all_of is true for an empty range; ".Trash-1000"
    // passes, ".Trash-10a" does not.
    if (!name.starts_with(prefix) || name.size() == prefix.size()) {
        return false;
    }
    name.remove_prefix(prefix.size());
    return std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

bool IsOwnFolder(std::string_view name, bool atDriveTop)
{
    if (name == stagingFolderName || name == versionsFolderName) {
        return true;
    }
    constexpr std::array<std::string_view, 3> systemFolders{".Trash", "$RECYCLE.BIN", "System Volume Information"};
    return atDriveTop &&
           (isUserTrash(name) || std::find(systemFolders.begin(), systemFolders.end(), name) != systemFolders.end());
}
