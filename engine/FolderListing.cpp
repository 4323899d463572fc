#include "FolderListing.h"
#include "DosDateTime.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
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

} // namespace

std::vector<TSearchRec> ListFolder(const std::string& folder, std::uint32_t wanted)
{
    std::vector<TSearchRec> entries;
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return entries;
    }
    const std::unique_ptr<DIR, DirCloser> dir(fdopendir(fd));
    if (!dir) {
        close(fd);
        return entries;
    }
    const std::uint32_t excluded = exclusionBits & ~wanted;
    while (const dirent* found = readdir(dir.get())) {
        const char* name = found->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
            continue;
        }
        TSearchRec entry;
        // Following links: a link to a folder is a folder, a dangling one is nothing.
        if (fstatat(fd, name, &entry.FindData, 0) != 0) {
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
