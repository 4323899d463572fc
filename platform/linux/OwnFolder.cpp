#include "platform/linux/OwnFolder.h"
#include "engine/JournalText.h"
#include "engine/LinkNotFollowed.h"
#include "platform/linux/TrustedOpen.h"
#include "platform/posix/FileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>

namespace {

// Far more names than a real path and its links have: a loop of links ends there.
constexpr int mostSteps = 4096;

std::deque<std::string> namesOf(const std::string& path)
{
    std::deque<std::string> names;
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (end > start && path.compare(start, end - start, ".") != 0) {
            names.push_back(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return names;
}

// Why a folder on the way may not lead to one of ours; "" when it may.
std::string problemOnTheWay(const struct stat& status, const std::string& shown)
{
    if (status.st_uid != 0 && status.st_uid != geteuid()) {
        return "le dossier " + shown + " appartient à un autre utilisateur";
    }
    const bool othersWrite = (status.st_mode & S_IWOTH) != 0 ||
                             ((status.st_mode & S_IWGRP) != 0 && status.st_gid != 0 && status.st_gid != getegid());
    if (othersWrite && (status.st_mode & S_ISVTX) == 0) {
        return "d'autres utilisateurs peuvent écrire dans le dossier " + shown;
    }
    return {};
}

// The link `name` of `folderFd`, read when it may be followed; throws LinkNotFollowed naming `shown` when it
// may not. Sets ENOTDIR and returns "" when no link stands there.
std::string linkTarget(int folderFd, const std::string& name, const std::string& shown)
{
    const FileDescriptor link(openat(folderFd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!link.isOpen() || fstat(link.get(), &status) != 0 || !S_ISLNK(status.st_mode)) {
        errno = ENOTDIR;
        return {};
    }
    if (!MayFollowLink(folderFd, status.st_uid)) {
        throw LinkNotFollowed(shown);
    }
    std::string target;
    return ReadLinkTarget(link.get(), status, target) ? target : std::string();
}

std::string below(const std::string& shown, const std::string& name)
{
    return (shown == "/" ? "" : shown) + "/" + name;
}

// Opens the next folder of the walk, made when missing and wanted, and names it in `shown`; a link puts the
// names of its target first and starts again from where the target starts.
FileDescriptor nextFolder(int folderFd, std::deque<std::string>& names, bool create, std::string& shown)
{
    const std::string name = names.front();
    names.pop_front();
    const std::string above = shown;
    shown = below(above, name);
    const auto openName = [&] {
        return FileDescriptor(openat(folderFd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    };
    FileDescriptor next = openName();
    if (!next.isOpen() && errno == ENOENT && create &&
        (mkdirat(folderFd, name.c_str(), 0700) == 0 || errno == EEXIST)) {
        next = openName();
    }
    if (next.isOpen() || (errno != ELOOP && errno != ENOTDIR)) {
        return next;
    }
    const std::string target = linkTarget(folderFd, name, shown);
    if (target.empty()) {
        errno = ENOTDIR;
        return next;
    }
    std::deque<std::string> inTarget = namesOf(target);
    names.insert(names.begin(), inTarget.begin(), inTarget.end());
    shown = target.starts_with('/') ? "/" : above;
    return FileDescriptor(target.starts_with('/') ? open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)
                                                  : openat(folderFd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
}

} // namespace

std::string PrepareOwnFolder(const std::string& folder, bool create)
{
    std::deque<std::string> names = namesOf(folder);
    FileDescriptor current(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    std::string shown = "/";
    int steps = 0;
    struct stat status {};
    try {
        for (;;) {
            if (!current.isOpen() || fstat(current.get(), &status) != 0) {
                return errno == ENOENT && !create ? std::string()
                                                  : "dossier " + shown + " inaccessible (" + std::strerror(errno) + ")";
            }
            if (std::string problem = problemOnTheWay(status, shown); !problem.empty()) {
                return problem;
            }
            if (names.empty()) {
                break;
            }
            if (++steps > mostSteps) {
                return "dossier " + folder + " inaccessible (" + std::strerror(ELOOP) + ")";
            }
            current = nextFolder(current.get(), names, create, shown);
        }
    } catch (const LinkNotFollowed& refused) {
        return "le lien " + refused.path() + " n'est pas suivi (" + LinkNotFollowedReason() + ")";
    }
    return status.st_uid == geteuid() ? std::string() : "le dossier " + shown + " appartient à un autre utilisateur";
}
