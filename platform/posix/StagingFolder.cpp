#include "platform/posix/StagingFolder.h"
#include "platform/StagingName.h"
#include "platform/posix/FileDescriptor.h"
#include "platform/posix/FolderMaker.h"
#include "platform/posix/SystemError.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>

namespace {

using StagingFolder::name;
constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW;
// A run holds the folder exclusively only while it removes it: longer than this, something is wrong.
constexpr auto longestLockWait = std::chrono::seconds(3);
constexpr auto lockRetryPause = std::chrono::milliseconds(20);
// Each attempt found the folder removed by another run meanwhile.
constexpr int openAttempts = 5;

// Only files are ever staged there: a folder inside is not ours and stays.
void removeAbandoned(int stagingFd)
{
    const int listingFd = openat(stagingFd, ".", folderFlags);
    DIR* const listing = listingFd < 0 ? nullptr : fdopendir(listingFd);
    if (listing == nullptr) {
        if (listingFd >= 0) {
            close(listingFd);
        }
        return;
    }
    const time_t now = time(nullptr);
    while (const dirent* entry = readdir(listing)) {
        struct stat status {};
        if (entry->d_type == DT_DIR || fstatat(stagingFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            S_ISDIR(status.st_mode)) {
            continue;
        }
        // The status-change time: a staged copy's last-write time is its source's.
        if (StagingName::isLeftover(entry->d_name, status.st_ctime, now)) {
            unlinkat(stagingFd, entry->d_name, 0);
        }
    }
    closedir(listing);
}

// Where the file system has no locks, no other run can be told of either.
bool nobodyElseUses(int fd)
{
    return flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

// Throws when another run holds the folder exclusively past `deadline`: longer than it takes to remove it.
void lockShared(int fd, std::chrono::steady_clock::time_point deadline)
{
    while (flock(fd, LOCK_SH | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return; // no locks on this file system
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            errno = EWOULDBLOCK;
            ThrowSystemError(name);
        }
        usleep(std::chrono::microseconds(lockRetryPause).count());
    }
}

// Whether `fd` is still the folder at the name: another run may have removed it, and made a new one, since
// it was opened. Told by identity: some file systems report no links for any folder.
bool isStillThere(int topFd, int fd)
{
    struct stat held {};
    struct stat named {};
    if (fstat(fd, &held) != 0) {
        ThrowSystemError(name);
    }
    if (fstatat(topFd, name, &named, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) {
            return false;
        }
        ThrowSystemError(name);
    }
    return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

void removeIfUnused(int topFd, int fd)
{
    // Fails while something is still staged there, which is fine.
    if (nobodyElseUses(fd) && isStillThere(topFd, fd)) {
        unlinkat(topFd, name, AT_REMOVEDIR);
    }
}

} // namespace

int StagingFolder::open(int topFd)
{
    const auto deadline = std::chrono::steady_clock::now() + longestLockWait;
    for (int attempt = 1;; ++attempt) {
        FolderMaker maker;
        FileDescriptor folder(maker.open(topFd, name));
        maker.done();
        removeAbandoned(folder.get());
        // Shared from now on, so that no other run of this mount removes the folder while this run uses it.
        lockShared(folder.get(), deadline);
        if (isStillThere(topFd, folder.get())) {
            return folder.release();
        }
        if (attempt == openAttempts) {
            errno = ESTALE;
            ThrowSystemError(name);
        }
    }
}

void StagingFolder::removeLeftovers(int topFd) noexcept
{
    const FileDescriptor folder(openat(topFd, name, folderFlags));
    if (!folder.isOpen()) {
        return;
    }
    removeAbandoned(folder.get());
    try {
        removeIfUnused(topFd, folder.get());
    } catch (const std::system_error&) {
        // Left for a later run.
    }
}

void StagingFolder::remove(int topFd, int stagingFd) noexcept
{
    try {
        removeIfUnused(topFd, stagingFd);
    } catch (const std::system_error&) {
        // Left for a later run.
    }
    flock(stagingFd, LOCK_UN);
}
