#include "Dirscan.h"
#include "FolderListing.h"
#include "StagingName.h"

#include <fnmatch.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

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

class FolderWalk {
public:
    FolderWalk(const TFileFoundEvent& onFile, std::optional<FolderId> skip)
        : onFile(onFile)
        , skip(skip)
    {
    }

    void start(std::string& folder, const std::string& mask)
    {
        if (const auto id = FolderIdOf(folder)) {
            road.push_back(*id);
        }
        ScanLevel(folder, mask);
    }

private:
    bool mayEnter(const struct stat& status) const
    {
        const FolderId id{status.st_dev, status.st_ino};
        return id != skip && std::find(road.begin(), road.end(), id) == road.end();
    }

    bool ScanLevel(std::string& Folder, const std::string& Mask)
    {
        const auto n = Folder.size();
        const std::vector<TSearchRec> entries = ListFolder(Folder, faAnyFile);
        for (const TSearchRec& entry : entries) {
            if ((entry.Attr & (faDirectory | faVolumeID)) == 0 && !IsStagingName(entry.Name) &&
                matchesMask(entry.Name, Mask) && !onFile(Folder, entry)) {
                return false;
            }
        }
        constexpr std::uint32_t notEntered = faHidden | faSysFile | faVolumeID;
        for (const TSearchRec& entry : entries) {
            if ((entry.Attr & faDirectory) == 0 || (entry.Attr & notEntered) != 0 || !mayEnter(entry.FindData)) {
                continue;
            }
            Folder.append(entry.Name).push_back('/');
            road.push_back({entry.FindData.st_dev, entry.FindData.st_ino});
            const bool goOn = ScanLevel(Folder, Mask);
            road.pop_back();
            if (!goOn) {
                return false;
            }
            Folder.resize(n);
        }
        return true;
    }

    const TFileFoundEvent& onFile;
    const std::optional<FolderId> skip;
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
                std::optional<FolderId> skip)
{
    std::string folder = StartFolder.empty() ? currentFolder() : StartFolder;
    if (folder.empty() || folder.back() != '/') {
        folder.push_back('/');
    }
    FolderWalk(OnFile, skip).start(folder, Mask.empty() ? "*.*" : Mask);
}
