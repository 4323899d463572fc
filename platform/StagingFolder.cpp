#include "StagingFolder.h"
#include "FolderMaker.h"
#include "SystemError.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

using StagingFolder::name;
constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW;

// Only files are ever staged there: a folder inside is not ours and stays.
void removeCopies(int stagingFd)
{
    const int listingFd = openat(stagingFd, ".", folderFlags);
    DIR* const listing = listingFd < 0 ? nullptr : fdopendir(listingFd);
    if (listing == nullptr) {
        if (listingFd >= 0) {
            close(listingFd);
        }
        return;
    }
    while (const dirent* entry = readdir(listing)) {
        if (entry->d_type != DT_DIR) {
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

// A folder removed by another run between its opening here and the lock is no place to stage.
bool isRemoved(int fd)
{
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        ThrowSystemError(name);
    }
    return status.st_nlink == 0;
}

} // namespace

int StagingFolder::open(int topFd)
{
    for (;;) {
        FolderMaker maker;
        const int fd = maker.open(topFd, name);
        maker.done();
        if (nobodyElseUses(fd)) {
            removeCopies(fd);
        }
        // Shared from now on, so that another run that meets this folder leaves this run's copies alone;
        // waits only while another run empties or removes it.
        flock(fd, LOCK_SH);
        if (!isRemoved(fd)) {
            return fd;
        }
        close(fd);
    }
}

void StagingFolder::removeLeftovers(int topFd) noexcept
{
    const int fd = openat(topFd, name, folderFlags);
    if (fd < 0) {
        return;
    }
    if (nobodyElseUses(fd)) {
        removeCopies(fd);
        unlinkat(topFd, name, AT_REMOVEDIR);
    }
    close(fd);
}

void StagingFolder::remove(int topFd, int stagingFd) noexcept
{
    if (nobodyElseUses(stagingFd)) {
        unlinkat(topFd, name, AT_REMOVEDIR);
    }
    flock(stagingFd, LOCK_UN);
}
