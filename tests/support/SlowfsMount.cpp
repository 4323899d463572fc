#include "tests/support/SlowfsMount.h"
#include "tests/support/ShellCommand.h"

#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>

SlowfsMount::SlowfsMount(const std::string& backing, const std::string& mountPoint)
    : mountPoint(mountPoint)
{
#ifdef DOSSARO_SLOWFS
    std::filesystem::create_directories(mountPoint);
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
        problem_ = "there is no usable /dev/fuse";
        return;
    }
    // No delay: the mounts stand for a share by how they resolve names and lock, not by their speed.
    const std::string failure =
        FailureOf(std::string("'") + DOSSARO_SLOWFS + "' '" + backing + "' '" + mountPoint + "' 0");
    if (!failure.empty()) {
        problem_ = "FUSE cannot be mounted here: " + failure;
    }
#else
    (void)backing;
    problem_ = "slowfs was not built: " DOSSARO_SLOWFS_MISSING;
#endif
}

SlowfsMount::~SlowfsMount()
{
    if (mounted()) {
        umount2(mountPoint.c_str(), MNT_DETACH);
    }
}
