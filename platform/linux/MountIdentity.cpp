/*
 * Asks statx which mount a name is reached through; where its answer lacks the mount id, the
 * device number stands in, marked so that the two kinds never compare equal.
 */
#include "platform/linux/MountIdentity.h"
#include "platform/posix/SystemError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

MountIdentity MountOf(int folderFd, const char* name, int flags)
{
    struct statx status {};
    if (statx(folderFd, name, flags, STATX_MNT_ID, &status) != 0) {
        ThrowSystemError(*name == '\0' ? "folder" : name);
    }
    if ((status.stx_mask & STATX_MNT_ID) != 0) {
        return {true, status.stx_mnt_id};
    }
    return {false, makedev(status.stx_dev_major, status.stx_dev_minor)};
}
