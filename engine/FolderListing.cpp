#include "FolderListing.h"
#include "DosDateTime.h"
#include "TrustedOpen.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace {

constexpr std::uint32_t exclusionBits = faHidden | faSysFile | faVolumeID | faDirectory;

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

std::uint32_t attributesOf(const char* name, const struct stat& status)
{
    std::uint32_t attributes = 0;
    if (name[0] == '.') {
        attributes |= faHidden;
    }
    if (S_ISDIR(status.st_mode)) {
        attributes |= faDirectory;
    }
    if ((status.st_mode & S_IWUSR) == 0) {
        attributes |= faReadOnly;
    }
    return attributes;
}

// Following trusted links: a link to a folder is a folder. Returns the errno of an entry that cannot be
// examined, 0 for one that can or that is nothing to report (a dangling link, a name gone since). A link of
// another user is only marked `refused`: what it leads to is not looked at.
int examine(int folderFd, const dirent& found, struct stat& status, bool& refused)
{
    const char* name = found.d_name;
    if (found.d_type == DT_LNK || found.d_type == DT_UNKNOWN) {
        if (fstatat(folderFd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            status.st_mode = 0;
            return errno == ENOENT ? 0 : errno;
        }
        if (!S_ISLNK(status.st_mode)) {
            return 0;
        }
        if (!IsTrustedLinkOwner(status.st_uid)) {
            refused = true;
            return 0;
        }
    }
    if (fstatat(folderFd, name, &status, 0) == 0) {
        return 0;
    }
    const int error = errno;
    struct stat itself {};
    if (error == ENOENT) {
        status.st_mode = 0;
        return 0;
    }
    return fstatat(folderFd, name, &itself, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT ? error : 0;
}

} // namespace

std::vector<TSearchRec> ListFolder(int folderFd, std::uint32_t wanted, int& error,
                                   std::vector<std::string>& refusedLinks)
{
    error = 0;
    std::vector<TSearchRec> entries;
    // The listing gets a descriptor of its own, so the caller's stays open for look-ups relative to it.
    const int listingFd = openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const std::unique_ptr<DIR, DirCloser> dir(listingFd < 0 ? nullptr : fdopendir(listingFd));
    if (!dir) {
        error = errno;
        if (listingFd >= 0) {
            close(listingFd);
        }
        return entries;
    }
    const std::uint32_t excluded = exclusionBits & ~wanted;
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
        TSearchRec entry;
        bool refused = false;
        if (const int failure = examine(folderFd, *found, entry.FindData, refused); failure != 0) {
            error = error == 0 ? failure : error;
            continue;
        }
        if (refused) {
            refusedLinks.emplace_back(name);
            continue;
        }
        if (!S_ISDIR(entry.FindData.st_mode) && !S_ISREG(entry.FindData.st_mode)) {
            continue;
        }
        entry.Attr = attributesOf(name, entry.FindData);
        if ((entry.Attr & excluded) != 0) {
            continue;
        }
        entry.Name = name;
        entry.Size = static_cast<std::uint32_t>(entry.FindData.st_size);
        entry.Time = DosDateTimeOf(entry.FindData.st_mtim).value_or(0);
        entry.ExcludeAttr = excluded;
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(), [](const TSearchRec& a, const TSearchRec& b) { return a.Name < b.Name; });
    return entries;
}
