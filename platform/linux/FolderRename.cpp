/*
 * Renames a folder through RenameWithoutReplacing() and returns a failure as an error code made
 * from errno.
 */
#include "platform/FolderRename.h"
#include "platform/linux/RenameWithoutReplacing.h"

#include <fcntl.h>

#include <cerrno>

std::error_code RenameFolder(const std::string& from, const std::string& to)
{
    if (!RenameWithoutReplacing(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str())) {
        return {errno, std::generic_category()};
    }
    return {};
}
