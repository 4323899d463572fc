#include "platform/posix/FileOwner.h"
#include "platform/posix/SystemError.h"

#include <unistd.h>

#include <cerrno>

bool GivesOwners()
{
    return geteuid() == 0;
}

void GiveOwner(int fd, const FileOwner& owner, const std::string& what)
{
    if (fchown(fd, owner.uid, owner.gid) == 0) {
        return;
    }
    if (errno != EPERM && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        ThrowSystemError(what);
    }
}
