#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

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

// The home folder and the group of a user, from the user database; none for a user it does not know.
struct UserEntry {
    gid_t gid = 0;
    std::string home;
};
std::optional<UserEntry> UserEntryOf(uid_t uid);

// While it lives, the calling thread reaches files as `owner`, without supplementary groups: the kernel checks
// that user's permissions, follows links under that user's rules and makes files that user's. Other threads
// are not affected (setfsuid and setgroups through the system call act on one thread). Nothing changes when no
// owner is given. Throws std::system_error when the thread cannot become that user.
class FileSystemUser {
public:
    explicit FileSystemUser(const std::optional<FileOwner>& owner);
    FileSystemUser(const FileSystemUser&) = delete;
    FileSystemUser& operator=(const FileSystemUser&) = delete;
    ~FileSystemUser();

private:
    void restore() noexcept;

    bool acting = false;
    uid_t previousUid = 0;
    gid_t previousGid = 0;
    std::vector<gid_t> savedGroups; // the thread's supplementary groups
};
