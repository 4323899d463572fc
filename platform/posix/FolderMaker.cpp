/*
 * Makes and opens folders, remembering the ones it made until done() forgets them.
 */
#include "platform/posix/FolderMaker.h"
#include "platform/posix/SystemError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

FolderMaker::~FolderMaker()
{
    // Newest first, so a folder made inside another goes before its parent: AT_REMOVEDIR removes
    // only empty folders.
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
        unlinkat(it->first->get(), it->second.c_str(), AT_REMOVEDIR);
    }
}

int FolderMaker::open(int parentFd, const std::string& name, Links links)
{
    // A folder that already exists is opened but not recorded, so the undoing leaves it.
    if (mkdirat(parentFd, name.c_str(), 0700) == 0) {
        made.emplace_back(std::make_unique<FileDescriptor>(fcntl(parentFd, F_DUPFD_CLOEXEC, 0)), name);
    } else if (errno != EEXIST) {
        ThrowSystemError(name);
    }
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (links == Links::Refused ? O_NOFOLLOW : 0);
    const int fd = openat(parentFd, name.c_str(), flags);
    if (fd < 0) {
        ThrowSystemError(name);
    }
    return fd;
}
