#include "platform/linux/FolderListing.h"
#include "engine/LinkNotFollowed.h"
#include "platform/linux/TrustedOpen.h"
#include "platform/posix/FileDescriptor.h"
#include "platform/posix/PosixFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

// What examine() found of an entry besides what stat said.
enum class LinkFinding { None, Refused, Dangling };

// Following the links that may be followed: a link to a folder is a folder. Returns the errno of an entry
// that cannot be examined, 0 for one that can or that is nothing to report (a name gone since). A link
// that may not be followed is only marked Refused: what it leads to is not looked at; one whose target is
// missing, Dangling.
int examine(int folderFd, const dirent& found, struct stat& status, LinkFinding& finding)
{
    const char* name = found.d_name;
    if (fstatat(folderFd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        status.st_mode = 0;
        return errno == ENOENT ? 0 : errno;
    }
    if (!S_ISLNK(status.st_mode)) {
        return 0;
    }
    try {
        const FileDescriptor target(OpenTrusted(folderFd, name, O_PATH));
        if (target.isOpen() && fstat(target.get(), &status) == 0) {
            return 0;
        }
    } catch (const LinkNotFollowed&) {
        finding = LinkFinding::Refused;
        return 0;
    }
    const int error = errno;
    status.st_mode = 0;
    if (error != ENOENT) {
        return error;
    }
    // The target is missing, unless the link itself went since.
    struct stat link {};
    if (fstatat(folderFd, name, &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode)) {
        finding = LinkFinding::Dangling;
    }
    return 0;
}

} // namespace

std::vector<FolderEntry> ListFolder(int folderFd, ListingProblems& problems)
{
    std::vector<FolderEntry> entries;
    int error = 0;
    // The listing gets a descriptor of its own, so the caller's stays open for look-ups relative to it.
    const int listingFd = openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const std::unique_ptr<DIR, DirCloser> dir(listingFd < 0 ? nullptr : fdopendir(listingFd));
    if (!dir) {
        problems.firstError = std::error_code(errno, std::generic_category());
        if (listingFd >= 0) {
            close(listingFd);
        }
        return entries;
    }
    for (;;) {
        errno = 0;
        const dirent* found = readdir(dir.get());
        if (found == nullptr) {
            if (errno != 0 && error == 0) {
                error = errno;
            }
            break;
        }
        const char* name = found->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
            continue;
        }
        struct stat status {};
        LinkFinding finding = LinkFinding::None;
        if (const int failure = examine(folderFd, *found, status, finding); failure != 0) {
            error = error == 0 ? failure : error;
            continue;
        }
        if (finding != LinkFinding::None) {
            (finding == LinkFinding::Refused ? problems.refusedLinks : problems.danglingLinks).emplace_back(name);
            continue;
        }
        if (!S_ISDIR(status.st_mode) && !S_ISREG(status.st_mode)) {
            continue;
        }
        entries.push_back({name, InfoOf(status), name[0] == '.'});
    }
    if (error != 0) {
        problems.firstError = std::error_code(error, std::generic_category());
    }
    return entries;
}
