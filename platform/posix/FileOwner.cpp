/*
 * Looks up users, gives files to them and lets one thread act as one of them on the file system.
 * FileSystemUser saves the thread's groups, then switches groups, gid and uid, and checks the
 * result. Its restore() serves both the destructor and a failed constructor, and the acting flag
 * makes a second call harmless.
 */
#include "platform/posix/FileOwner.h"
#include "platform/posix/SystemError.h"

#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace {

// setgroups through the system call: glibc's wrapper changes every thread of the process.
bool SetThreadGroups(const std::vector<gid_t>& groups)
{
    return syscall(SYS_setgroups, groups.size(), groups.data()) == 0;
}

} // namespace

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

std::optional<UserEntry> UserEntryOf(uid_t uid)
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // ERANGE means the entry's strings did not fit; they live in this buffer, so the home folder
    // is copied into a std::string before returning.
    while (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == ERANGE) {
        buffer.resize(buffer.size() * 2);
    }
    if (found == nullptr) {
        return std::nullopt;
    }
    return UserEntry{entry.pw_gid, entry.pw_dir != nullptr ? entry.pw_dir : ""};
}

FileSystemUser::FileSystemUser(const std::optional<FileOwner>& owner)
{
    if (!owner) {
        return;
    }
    const int count = getgroups(0, nullptr);
    savedGroups.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
    if (count < 0 || getgroups(count, savedGroups.data()) != count) {
        ThrowSystemError("getgroups");
    }
    // Set before the first change, so that restore() undoes even a switch that got only halfway.
    acting = true;
    // Root's own groups would still open what they may: the owner acts alone.
    const bool groupsDropped = SetThreadGroups({});
    previousGid = static_cast<gid_t>(setfsgid(owner->gid));
    previousUid = static_cast<uid_t>(setfsuid(owner->uid));
    // Both calls return the previous value whatever happens; asking for an invalid one tells the current.
    const bool becameOwner = static_cast<uid_t>(setfsuid(static_cast<uid_t>(-1))) == owner->uid &&
                             static_cast<gid_t>(setfsgid(static_cast<gid_t>(-1))) == owner->gid;
    if (!groupsDropped || !becameOwner) {
        // The destructor does not run for an object whose constructor throws, so the thread is put
        // back here; errno is set afterwards because the restoring calls may change it.
        restore();
        errno = EPERM;
        ThrowSystemError("setfsuid");
    }
}

FileSystemUser::~FileSystemUser()
{
    restore();
}

void FileSystemUser::restore() noexcept
{
    if (!acting) {
        return;
    }
    setfsuid(previousUid);
    setfsgid(previousGid);
    SetThreadGroups(savedGroups);
    acting = false;
}
