#include "platform/linux/MountTop.h"
#include "platform/linux/MountIdentity.h"
#include "platform/posix/SystemError.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <vector>

namespace {

struct stat StatusOf(int fd)
{
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        ThrowSystemError("folder");
    }
    return status;
}

bool IsEntry(int parentFd, const char* name, const struct stat& child)
{
    struct stat status {};
    return fstatat(parentFd, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && status.st_dev == child.st_dev &&
           status.st_ino == child.st_ino;
}

// The name under which `child` stands in the folder `parentFd`.
std::string NameIn(int parentFd, const struct stat& child, const std::string& guess)
{
    if (!guess.empty() && IsEntry(parentFd, guess.c_str(), child)) {
        return guess;
    }
    const int listingFd = openat(parentFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* const listing = listingFd < 0 ? nullptr : fdopendir(listingFd);
    if (listing == nullptr) {
        ThrowSystemError("..");
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> closer(listing, closedir);
    while (const dirent* entry = readdir(listing)) {
        const std::string_view name = entry->d_name;
        // Not by d_ino: btrfs gives a subvolume's entry the subvolume's id, not the inode its root shows.
        const bool folder = entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN;
        if (folder && name != "." && name != ".." && IsEntry(parentFd, entry->d_name, child)) {
            return entry->d_name;
        }
    }
    errno = ENOENT;
    ThrowSystemError("..");
}

// Removes the last component from `path` and returns it.
std::string TakeLastComponent(std::string_view& path)
{
    while (path.ends_with('/')) {
        path.remove_suffix(1);
    }
    const std::size_t slash = path.rfind('/');
    const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    std::string last(path.substr(start));
    path = path.substr(0, start);
    return last;
}

} // namespace

MountTop::MountTop(int folderFd, std::string_view folderPath)
    : top(std::make_unique<FileDescriptor>(openat(folderFd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC)))
{
    if (!top->isOpen()) {
        ThrowSystemError("folder");
    }
    struct stat here = StatusOf(top->get());
    const MountIdentity mount = MountOf(top->get(), "", AT_EMPTY_PATH);
    std::vector<std::string> names;
    for (;;) {
        auto parent = std::make_unique<FileDescriptor>(openat(top->get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!parent->isOpen()) {
            ThrowSystemError("..");
        }
        const struct stat above = StatusOf(parent->get());
        // At a mount's root, ".." leads into the mount above; above the root, ".." is the root itself. A btrfs
        // subvolume changes the device but not the mount: its trash is at the top of the mount.
        const bool sameFolder = above.st_dev == here.st_dev && above.st_ino == here.st_ino;
        if (sameFolder || MountOf(parent->get(), "", AT_EMPTY_PATH) != mount) {
            break;
        }
        // Deeper than any real tree: a file system whose ".." never reaches a top must not hold the run.
        if (names.size() == 4096) {
            errno = ELOOP;
            ThrowSystemError("..");
        }
        names.push_back(NameIn(parent->get(), here, TakeLastComponent(folderPath)));
        top = std::move(parent);
        here = above;
    }
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        below += (below.empty() ? "" : "/") + *it;
    }
}
