#include "platform/posix/TrashFolder.h"
#include "platform/posix/SystemError.h"
#include "platform/posix/XdgFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace {

std::string DataHome()
{
    std::string data = XdgFolder("XDG_DATA_HOME", ".local/share");
    if (data.empty()) {
        errno = ENOENT;
        ThrowSystemError("home folder");
    }
    return data;
}

// Opens the data folder, making what is missing, following links on the way as any program does.
std::unique_ptr<FileDescriptor> OpenDataHome(FolderMaker& maker)
{
    auto folder = std::make_unique<FileDescriptor>(open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const std::string path = DataHome();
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

// Another user's folder could be read or filled by them: it is not a trash of ours.
void RequireOurs(int folderFd, const std::string& name)
{
    struct stat status {};
    if (fstat(folderFd, &status) != 0) {
        ThrowSystemError(name);
    }
    if (status.st_uid != geteuid()) {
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

} // namespace

TrashFolder::TrashFolder(int trashFd, FolderMaker& maker)
    : filesFd(maker.open(trashFd, "files"))
    , infoFd(maker.open(trashFd, "info"))
{
}

std::unique_ptr<TrashFolder> TrashFolder::openHome()
{
    FolderMaker maker;
    const std::unique_ptr<FileDescriptor> data = OpenDataHome(maker);
    const FileDescriptor trash(maker.open(data->get(), "Trash", FolderMaker::Links::Followed));
    std::unique_ptr<TrashFolder> folder(new TrashFolder(trash.get(), maker));
    maker.done();
    return folder;
}

MountIdentity TrashFolder::homeMount()
{
    std::string path = DataHome() + "/Trash";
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

std::unique_ptr<TrashFolder> TrashFolder::openAtTop(int topFd)
{
    const std::string uid = std::to_string(geteuid());
    if (HasSharedTrash(topFd)) {
        try {
            const FileDescriptor shared(openat(topFd, ".Trash", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (shared.isOpen()) {
                return openOwn(shared.get(), uid);
            }
        } catch (const std::system_error&) {
            // The standard falls back to .Trash-$uid when the shared trash cannot be used.
        }
    }
    return openOwn(topFd, ".Trash-" + uid);
}

std::unique_ptr<TrashFolder> TrashFolder::openOwn(int parentFd, const std::string& name)
{
    FolderMaker maker;
    const FileDescriptor trash(maker.open(parentFd, name));
    RequireOurs(trash.get(), name);
    std::unique_ptr<TrashFolder> folder(new TrashFolder(trash.get(), maker));
    maker.done();
    return folder;
}
