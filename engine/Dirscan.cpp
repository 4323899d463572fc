#include "Dirscan.h"
#include "FileDescriptor.h"
#include "FolderListing.h"
#include "LinkNotFollowed.h"
#include "TrustedOpen.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <vector>

namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

bool matchesMask(const std::string& name, const std::string& mask)
{
    // "*.*" asks for every file, names without a dot included.
    return mask == "*.*" || fnmatch(mask.c_str(), name.c_str(), FNM_PERIOD) == 0;
}

std::string currentFolder()
{
    std::vector<char> buffer(4096);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            return {};
        }
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

std::string reasonOf(int error)
{
    return std::generic_category().message(error);
}

class FolderWalk {
public:
    FolderWalk(const TFileFoundEvent& onFile, std::optional<FolderId> skip, const TFolderFailedEvent& onFailed,
               const TLinkRefusedEvent& onLinkRefused)
        : onFile(onFile)
        , skip(skip)
        , onFailed(onFailed)
        , onLinkRefused(onLinkRefused)
    {
    }

    void start(std::string& folder, const std::string& mask)
    {
        const FileDescriptor fd(open(folder.c_str(), folderFlags));
        struct stat status {};
        if (!fd.isOpen() || fstat(fd.get(), &status) != 0) {
            if (errno != ENOENT) {
                failed(folder, errno);
            }
            return;
        }
        road.push_back({status.st_dev, status.st_ino});
        ScanLevel(fd.get(), folder, mask);
    }

private:
    bool mayEnter(const struct stat& status) const
    {
        const FolderId id{status.st_dev, status.st_ino};
        return id != skip && std::find(road.begin(), road.end(), id) == road.end();
    }

    void failed(const std::string& folder, int error) const
    {
        if (onFailed) {
            onFailed(folder, reasonOf(error));
        }
    }

    void refused(const std::string& folder, const std::string& name) const
    {
        if (onLinkRefused) {
            onLinkRefused(folder + name);
        }
    }

    // The subfolder, through a link only when it may be followed; -1 with errno when it cannot be opened.
    int openChild(int fd, const std::string& Folder, const std::string& name) const
    {
        try {
            return OpenTrusted(fd, name, folderFlags);
        } catch (const LinkNotFollowed&) {
            // Swapped for another user's link since it was listed.
            refused(Folder, name);
            errno = ENOENT;
            return -1;
        }
    }

    bool ScanLevel(int fd, std::string& Folder, const std::string& Mask)
    {
        const auto n = Folder.size();
        int error = 0;
        std::vector<std::string> refusedLinks;
        const std::vector<TSearchRec> entries = ListFolder(fd, faAnyFile, error, refusedLinks);
        if (error != 0) {
            failed(Folder, error);
        }
        for (const std::string& name : refusedLinks) {
            refused(Folder, name);
        }
        for (const TSearchRec& entry : entries) {
            if ((entry.Attr & (faDirectory | faVolumeID)) == 0 && matchesMask(entry.Name, Mask) &&
                !onFile(Folder, entry)) {
                return false;
            }
        }
        constexpr std::uint32_t notEntered = faHidden | faSysFile | faVolumeID;
        for (const TSearchRec& entry : entries) {
            if ((entry.Attr & faDirectory) == 0 || (entry.Attr & notEntered) != 0 || !mayEnter(entry.FindData)) {
                continue;
            }
            const FileDescriptor child(openChild(fd, Folder, entry.Name));
            Folder.append(entry.Name).push_back('/');
            bool goOn = true;
            struct stat opened {};
            // What was opened may have been swapped in since the listing: it is what the loop check must see.
            if (child.isOpen() && fstat(child.get(), &opened) == 0 && mayEnter(opened)) {
                road.push_back({opened.st_dev, opened.st_ino});
                goOn = ScanLevel(child.get(), Folder, Mask);
                road.pop_back();
            } else if (!child.isOpen() && errno != ENOENT) {
                failed(Folder, errno);
            }
            if (!goOn) {
                return false;
            }
            Folder.resize(n);
        }
        return true;
    }

    const TFileFoundEvent& onFile;
    const std::optional<FolderId> skip;
    const TFolderFailedEvent& onFailed;
    const TLinkRefusedEvent& onLinkRefused;
    std::vector<FolderId> road;
};

} // namespace

std::optional<FolderId> FolderIdOf(const std::string& path)
{
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        return std::nullopt;
    }
    return FolderId{status.st_dev, status.st_ino};
}

void ScanFolder(const std::string& StartFolder, const std::string& Mask, const TFileFoundEvent& OnFile,
                std::optional<FolderId> skip, const TFolderFailedEvent& OnFolderFailed,
                const TLinkRefusedEvent& OnLinkRefused)
{
    std::string folder = StartFolder.empty() ? currentFolder() : StartFolder;
    if (folder.empty() || folder.back() != '/') {
        folder.push_back('/');
    }
    FolderWalk(OnFile, skip, OnFolderFailed, OnLinkRefused).start(folder, Mask.empty() ? "*.*" : Mask);
}
