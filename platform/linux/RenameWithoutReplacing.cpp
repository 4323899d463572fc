/*
 * Asks the kernel for an atomic no-replace rename, and only on EINVAL checks and renames in two
 * steps.
 */
#include "platform/linux/RenameWithoutReplacing.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

bool RenameWithoutReplacing(int fromFd, const char* from, int toFd, const char* to)
{
    if (renameat2(fromFd, from, toFd, to, RENAME_NOREPLACE) == 0) {
        return true;
    }
    struct stat status {};
    if (errno != EINVAL) {
        return false;
    }
    // A dangling link also counts as taken.
    if (fstatat(toFd, to, &status, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return renameat(fromFd, from, toFd, to) == 0;
}
