#include "platform/linux/TrustedOpen.h"
#include "engine/LinkNotFollowed.h"
#include "platform/linux/MountEntry.h"
#include "platform/posix/FileDescriptor.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

namespace {

// As the kernel's own limit on links met while resolving one path.
constexpr int mostLinks = 40;

// The user a FUSE mount was made by, from its "user_id=" option; none where mountinfo does not tell.
std::optional<uid_t> FuseMounter(const MountEntry& mount)
{
    constexpr std::string_view option = "user_id=";
    const std::string options = "," + mount.options + ",";
    const std::size_t at = options.find("," + std::string(option));
    if (at == std::string::npos) {
        return std::nullopt;
    }
    try {
        return static_cast<uid_t>(std::stoul(options.substr(at + 1 + option.size())));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A user's FUSE program says what it likes of owners: only root's mounts and the run's own are believed.
// One whose mounter cannot be told is not.
bool MountedByAnotherUser(int fd)
{
    struct statfs fileSystem {};
    if ((fd == AT_FDCWD ? statfs(".", &fileSystem) : fstatfs(fd, &fileSystem)) != 0) {
        return true;
    }
    if (fileSystem.f_type != FUSE_SUPER_MAGIC) {
        return false;
    }
    const std::optional<MountEntry> mount = MountEntryOf(fd);
    const std::optional<uid_t> mounter = mount ? FuseMounter(*mount) : std::nullopt;
    return !mounter || (*mounter != 0 && *mounter != geteuid());
}

int openName(int folderFd, const std::string& name, int flags, int& linksLeft);

// Walks `path` from `startFd` one name at a time, each opened as openName() does.
int openPath(int startFd, const std::string& path, int flags, int& linksLeft)
{
    FileDescriptor root;
    if (path.starts_with('/')) {
        root = FileDescriptor(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!root.isOpen()) {
            return -1;
        }
        startFd = root.get();
    }
    FileDescriptor current;
    int folderFd = startFd;
    std::size_t begin = 0;
    for (;;) {
        while (begin < path.size() && path[begin] == '/') {
            ++begin;
        }
        const std::size_t end = std::min(path.find('/', begin), path.size());
        const std::string name = begin < path.size() ? path.substr(begin, end - begin) : ".";
        std::size_t next = end;
        while (next < path.size() && path[next] == '/') {
            ++next;
        }
        if (next >= path.size()) {
            // A path ending in '/' names a folder.
            return openName(folderFd, name, flags | (end < path.size() ? O_DIRECTORY : 0), linksLeft);
        }
        current = FileDescriptor(openName(folderFd, name, O_PATH | O_DIRECTORY, linksLeft));
        if (!current.isOpen()) {
            return -1;
        }
        folderFd = current.get();
        begin = next;
    }
}

int openName(int folderFd, const std::string& name, int flags, int& linksLeft)
{
    const int fd = openat(folderFd, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
    FileDescriptor link;
    struct stat status {};
    if (fd >= 0) {
        // O_PATH opens a link as itself instead of refusing it.
        if ((flags & O_PATH) == 0 || fstat(fd, &status) != 0 || !S_ISLNK(status.st_mode)) {
            return fd;
        }
        link = FileDescriptor(fd);
    } else if (errno == ELOOP || errno == ENOTDIR) {
        // A link at the name refuses O_NOFOLLOW with ELOOP, or with ENOTDIR when a folder was asked for.
        const int refusal = errno;
        link = FileDescriptor(openat(folderFd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!link.isOpen() || fstat(link.get(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            errno = refusal;
            return -1;
        }
    } else {
        return -1;
    }
    if (!MayFollowLink(folderFd, status.st_uid)) {
        throw LinkNotFollowed();
    }
    std::string target;
    if (--linksLeft < 0) {
        errno = ELOOP;
        return -1;
    }
    if (!ReadLinkTarget(link.get(), status, target)) {
        return -1;
    }
    return openPath(folderFd, target, flags, linksLeft);
}

} // namespace

int OpenTrusted(int folderFd, const std::string& name, int flags)
{
    int linksLeft = mostLinks;
    return openName(folderFd, name, flags, linksLeft);
}

int OpenTrustedPath(int folderFd, const std::string& path, int flags)
{
    int linksLeft = mostLinks;
    return openPath(folderFd, path, flags, linksLeft);
}

bool MayFollowLink(int holderFd, uid_t linkOwner)
{
    const uid_t runUser = geteuid();
    if (linkOwner != 0 && linkOwner != runUser) {
        return false;
    }
    struct stat holder {};
    if (fstatat(holderFd, "", &holder, AT_EMPTY_PATH) != 0) {
        return false;
    }
    return (holder.st_uid == runUser || holder.st_uid == linkOwner) && !MountedByAnotherUser(holderFd);
}

bool ReadLinkTarget(int linkFd, const struct stat& status, std::string& target)
{
    target.resize(static_cast<std::size_t>(status.st_size) + 1);
    for (;;) {
        const ssize_t length = readlinkat(linkFd, "", target.data(), target.size());
        if (length < 0) {
            return false;
        }
        if (static_cast<std::size_t>(length) < target.size()) {
            target.resize(static_cast<std::size_t>(length));
            return true;
        }
        target.resize(target.size() * 2);
    }
}
