#include "platform/linux/TrashFolder.h"
#include "platform/linux/OwnFolder.h"
#include "platform/posix/SystemError.h"
#include "platform/posix/XdgFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace {

std::optional<FileOwner> IdsOf(const std::optional<TrashFolder::Owner>& owner)
{
    return owner ? std::optional(owner->ids) : std::nullopt;
}

std::string DataHome(const std::optional<TrashFolder::Owner>& owner)
{
    std::string data = !owner                         ? XdgFolder("XDG_DATA_HOME", ".local/share")
                       : owner->home.starts_with('/') ? owner->home + "/.local/share"
                                                      : "";
    if (data.empty()) {
        errno = ENOENT;
        ThrowSystemError("home folder");
    }
    return data;
}

// Opens the data folder, making what is missing, following links on the way as any program does.
std::unique_ptr<FileDescriptor> OpenDataHome(FolderMaker& maker, const std::string& path)
{
    auto folder = std::make_unique<FileDescriptor>(open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (std::size_t start = 0; start < path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (end > start) {
            const std::string name = path.substr(start, end - start);
            folder = std::make_unique<FileDescriptor>(maker.open(folder->get(), name, FolderMaker::Links::Followed));
        }
        start = end + 1;
    }
    return folder;
}

// Another user's folder could be read or filled by them: it is not a trash of `uid`'s.
void RequireOwnedBy(int folderFd, const std::string& name, uid_t uid)
{
    struct stat status {};
    if (fstat(folderFd, &status) != 0) {
        ThrowSystemError(name);
    }
    if (status.st_uid != uid) {
        errno = EACCES;
        ThrowSystemError(name);
    }
}

// $topdir/.Trash, when an administrator made it for all users: a real folder with the sticky bit.
bool HasSharedTrash(int topFd)
{
    struct stat status {};
    return fstatat(topFd, ".Trash", &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode) &&
           (status.st_mode & S_ISVTX) != 0;
}

// Another user's $topdir/.Trash-$uid, made by root where that user may not write, and given to them at once.
// Whatever already stands there stays, for that user's own opening to judge. Returns whether it was made.
bool MakeForOwner(int topFd, const std::string& name, const FileOwner& owner)
{
    if (mkdirat(topFd, name.c_str(), 0700) != 0) {
        if (errno == EEXIST) {
            return false;
        }
        ThrowSystemError(name);
    }
    const FileDescriptor made(openat(topFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    // Only the folder root made: one swapped in meanwhile is not given away.
    const bool given = made.isOpen() && fstat(made.get(), &status) == 0 &&
                       (status.st_uid != geteuid() || fchown(made.get(), owner.uid, owner.gid) == 0);
    if (!given) {
        const int error = errno;
        unlinkat(topFd, name.c_str(), AT_REMOVEDIR);
        errno = error;
        ThrowSystemError(name);
    }
    return true;
}

} // namespace

TrashFolder::TrashFolder(int trashFd, FolderMaker& maker)
    : filesFd(maker.open(trashFd, "files"))
    , infoFd(maker.open(trashFd, "info"))
{
}

std::unique_ptr<TrashFolder> TrashFolder::openHome(const std::optional<Owner>& owner)
{
    // The run's own home trash only where no other user can reach it: with a user's environment (sudo -E),
    // root would keep its versions through her folders. Then none can be kept there, and nothing is replaced.
    if (!owner && !PrepareOwnFolder(DataHome(owner) + "/Trash", false).empty()) {
        errno = EACCES;
        ThrowSystemError(DataHome(owner));
    }
    const FileSystemUser user(IdsOf(owner));
    FolderMaker maker;
    const std::unique_ptr<FileDescriptor> data = OpenDataHome(maker, DataHome(owner));
    const FileDescriptor trash(maker.open(data->get(), "Trash", FolderMaker::Links::Followed));
    std::unique_ptr<TrashFolder> folder(new TrashFolder(trash.get(), maker));
    maker.done();
    return folder;
}

std::optional<MountIdentity> TrashFolder::homeMount(const std::optional<Owner>& owner)
{
    const FileSystemUser user(IdsOf(owner));
    struct stat home {};
    // A home that is not the user's own (none, or "/" for a system user) holds no trash of theirs.
    if (owner && (!owner->home.starts_with('/') || stat(owner->home.c_str(), &home) != 0 || !S_ISDIR(home.st_mode) ||
                  home.st_uid != owner->ids.uid)) {
        return std::nullopt;
    }
    std::string path = DataHome(owner) + "/Trash";
    for (;;) {
        try {
            return MountOf(AT_FDCWD, path.c_str(), 0);
        } catch (const std::system_error& error) {
            if (error.code() != std::errc::no_such_file_or_directory) {
                throw;
            }
        }
        // The data folder's path is absolute: this ends at "/".
        path.resize(std::max<std::size_t>(path.find_last_of('/'), 1));
    }
}

std::unique_ptr<TrashFolder> TrashFolder::openAtTop(int topFd, const std::optional<Owner>& owner)
{
    const uid_t uid = owner ? owner->ids.uid : geteuid();
    if (HasSharedTrash(topFd)) {
        try {
            const FileSystemUser user(IdsOf(owner));
            const FileDescriptor shared(openat(topFd, ".Trash", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (shared.isOpen()) {
                return openOwn(shared.get(), std::to_string(uid), uid);
            }
        } catch (const std::system_error&) {
            // The standard falls back to .Trash-$uid when the shared trash cannot be used.
        }
    }
    const std::string name = ".Trash-" + std::to_string(uid);
    if (!owner) {
        return openOwn(topFd, name, uid);
    }
    const bool made = MakeForOwner(topFd, name, owner->ids);
    try {
        // Looked up by the run itself, links refused: the owner may not be allowed into $topdir (a backup
        // drive root's alone), yet her trash must be kept. What is made inside is made as her.
        const FileDescriptor trash(openat(topFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!trash.isOpen()) {
            ThrowSystemError(name);
        }
        RequireOwnedBy(trash.get(), name, uid);
        const FileSystemUser user(owner->ids);
        return completed(trash.get());
    } catch (...) {
        if (made) {
            unlinkat(topFd, name.c_str(), AT_REMOVEDIR);
        }
        throw;
    }
}

std::unique_ptr<TrashFolder> TrashFolder::openOwn(int parentFd, const std::string& name, uid_t uid)
{
    FolderMaker maker;
    const FileDescriptor trash(maker.open(parentFd, name));
    RequireOwnedBy(trash.get(), name, uid);
    std::unique_ptr<TrashFolder> folder(new TrashFolder(trash.get(), maker));
    maker.done();
    return folder;
}

std::unique_ptr<TrashFolder> TrashFolder::completed(int trashFd)
{
    FolderMaker maker;
    std::unique_ptr<TrashFolder> folder(new TrashFolder(trashFd, maker));
    maker.done();
    return folder;
}
