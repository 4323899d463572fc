#include "tests/support/ShareMount.h"
#include "tests/support/ShellCommand.h"

#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>

ShareMount::ShareMount(const std::string& backing, const std::string& mountPoint, Times times)
    : mountPoint(mountPoint)
{
#ifdef DOSSARO_TESTFS
    std::filesystem::create_directories(mountPoint);
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
        problem_ = "there is no usable /dev/fuse";
        return;
    }
    // Every entry is the running user's, as on a share mounted for them. No delay: the mounts stand for a
    // share by how they resolve names and lock, not by their speed.
    const std::string timesOption = times == Times::Dropped ? " --keep-no-times" : "";
    const std::string failure = FailureOf(std::string("'") + DOSSARO_TESTFS + "' --writable" + timesOption + " '" +
                                          backing + "' '" + mountPoint + "' " + std::to_string(geteuid()));
    if (!failure.empty()) {
        problem_ = "FUSE cannot be mounted here: " + failure;
    }
#else
    (void)backing;
    (void)times;
    problem_ = "testfs was not built: " DOSSARO_TESTFS_MISSING;
#endif
}

ShareMount::~ShareMount()
{
    // Only root may unmount directly; a plain user's mount goes through fusermount3.
    if (mounted() && umount2(mountPoint.c_str(), MNT_DETACH) != 0) {
        FailureOf("fusermount3 -u -z '" + mountPoint + "'");
    }
}
