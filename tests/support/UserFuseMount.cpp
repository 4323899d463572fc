/*
 * Mounts a FUSE file system as root and serves it from a child process with fewer rights. The
 * constructor opens /dev/fuse, mounts with that descriptor, then forks; the child becomes nobody
 * and executes testfs. A failure to open or mount is kept in problem_, which also tells the
 * destructor whether to unmount, while `server` tells it whether there is a child to end.
 */
#include "tests/support/UserFuseMount.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr uid_t nobody = 65534;

#ifdef DOSSARO_TESTFS
// Made before the fork: the child of a process with threads may only exec.
std::vector<std::string> testfsArguments(const std::string& backing, int device, uid_t claimedOwner,
                                         const TestfsServing& serving)
{
    std::vector<std::string> arguments{"testfs"};
    if (serving.writable) {
        arguments.emplace_back("--writable");
    }
    if (serving.vanishAtRename > 0) {
        arguments.insert(arguments.end(), {"--vanish-at-rename", std::to_string(serving.vanishAtRename)});
    }
    // With device 5 and owner 1000 this gives BACKING /dev/fd/5 1000 -f. The -f keeps the program
    // in the foreground, so that the pid from fork stays the one the destructor ends.
    arguments.insert(arguments.end(),
                     {backing, "/dev/fd/" + std::to_string(device), std::to_string(claimedOwner), "-f"});
    if (serving.vanishAtRename > 0) {
        arguments.emplace_back("-s");
    }
    return arguments;
}
#endif

} // namespace

// Mounted by root on the user's behalf, as fusermount does, so that the machine's /dev/fuse and FUSE
// settings need not change; the program then serves the mount through the descriptor it inherits.
UserFuseMount::UserFuseMount(const std::string& backing, const std::string& mountPoint, uid_t claimedOwner,
                             TestfsServing serving)
    : mountPoint(mountPoint)
{
#ifdef DOSSARO_TESTFS
    if (geteuid() != 0) {
        problem_ = "only root can mount FUSE for another user";
        return;
    }
    std::filesystem::create_directories(mountPoint);
    // Opened without O_CLOEXEC, since the descriptor must survive execv.
    const int device = open("/dev/fuse", O_RDWR);
    if (device < 0) {
        problem_ = std::string("/dev/fuse cannot be opened: ") + std::strerror(errno);
        return;
    }
    const std::string options = "fd=" + std::to_string(device) + ",rootmode=40000,user_id=" + std::to_string(nobody) +
                                ",group_id=" + std::to_string(nobody) + ",allow_other";
    if (mount("testfs", mountPoint.c_str(), "fuse.testfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        problem_ = std::string("FUSE cannot be mounted here: ") + std::strerror(errno);
        close(device);
        return;
    }
    const std::vector<std::string> arguments = testfsArguments(backing, device, claimedOwner, serving);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        // These pointers lead into `arguments`, which must stay unchanged until the child has
        // called execv.
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    server = fork();
    if (server == 0) {
        // The groups go first: once setuid has given up root, they could no longer be changed. If
        // a step fails, testfs is not started at all.
        if (setgroups(0, nullptr) == 0 && setgid(nobody) == 0 && setuid(nobody) == 0) {
            execv(DOSSARO_TESTFS, argv.data());
        }
        _exit(127);
    }
    // The child has its own copy. If the parent kept this one, the connection would outlive a dead
    // server and calls on the mount would wait for answers.
    close(device);
#else
    (void)backing;
    (void)claimedOwner;
    (void)serving;
    problem_ = "testfs was not built: " DOSSARO_TESTFS_MISSING;
#endif
}

UserFuseMount::~UserFuseMount()
{
    if (mounted()) {
        umount2(mountPoint.c_str(), MNT_DETACH);
    }
    if (server > 0) {
        kill(server, SIGTERM);
        // Reaps the child, even one that ended earlier, so that no zombie stays.
        waitpid(server, nullptr, 0);
    }
}
