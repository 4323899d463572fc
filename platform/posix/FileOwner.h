#pragma once

#include <sys/types.h>

#include <string>

// A user and group that files are given to or made as.
struct FileOwner {
    uid_t uid = 0;
    gid_t gid = 0;
};

// Whether this process may give what it makes to other users: only root does, as cp -a does.
bool GivesOwners();

// Gives the open file or folder `fd` to `owner`. A file system that cannot hold that owner (NFS with root
// squashed, ...) refuses with EPERM, EINVAL, ENOSYS or EOPNOTSUPP: then it stays as it is, as before. Throws
// std::system_error naming `what` for any other failure.
void GiveOwner(int fd, const FileOwner& owner, const std::string& what);
