#include "engine/Dirscan.h"
#include "engine/LinkNotFollowed.h"
#include "engine/NameMask.h"
#include "engine/OwnFolders.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace {

class FolderWalk {
public:
    FolderWalk(FileServices& services, const TFileFoundEvent& onFile, std::optional<FileId> skip,
               const TFolderFailedEvent& onFailed, const TLinkRefusedEvent& onLinkRefused,
               const TDanglingLinkEvent& onDanglingLink, const ScanExclusions& exclusions)
        : services(services)
        , onFile(onFile)
        , skip(skip)
        , onFailed(onFailed)
        , onLinkRefused(onLinkRefused)
        , onDanglingLink(onDanglingLink)
        , exclusions(exclusions)
        , rules(exclusions.rules != nullptr && !exclusions.rules->empty() ? exclusions.rules : nullptr)
    {
    }

    void start(const FolderHandle& top, std::string& folder, const std::string& mask)
    {
        if (top) {
            road.push_back(top->id);
            // Nothing cheap tells whether the chosen folder is a drive's top: it may be.
            ScanLevel(top, folder, mask, true);
        }
    }

private:
    bool mayEnter(const FileId& id) const
    {
        return id != skip && std::find(road.begin(), road.end(), id) == road.end();
    }

    void failed(const std::string& folder, const std::error_code& error) const
    {
        if (onFailed) {
            onFailed(folder, error.message());
        }
    }

    void refused(const std::string& folder, const std::string& name) const
    {
        if (onLinkRefused) {
            onLinkRefused(folder + name);
        }
    }

    // Whether the walk passes over the entry: left out by the rules, or a hidden folder none takes back. The
    // program's own folders, and the system's at what may be a drive's top, are passed over unsaid, whatever
    // the rules.
    bool leavesOut(const std::string& Folder, const FolderEntry& entry, bool atDriveTop)
    {
        const bool isFolder = entry.info.kind == FileInfo::Kind::Folder;
        const bool hiddenFolder = isFolder && entry.hidden;
        if (hiddenFolder && IsOwnFolder(entry.name, atDriveTop)) {
            return true;
        }
        ExclusionVerdict verdict{.leftOut = hiddenFolder, .hiddenFolder = hiddenFolder};
        if (rules != nullptr) {
            path.resize(relativeLength);
            path.append(entry.name);
            verdict = rules->verdictFor(path, isFolder, entry.hidden, exclusions.ignoreCase);
        }
        if (verdict.leftOut && exclusions.onLeftOut) {
            exclusions.onLeftOut(Folder, entry.name, isFolder, verdict);
        }
        return verdict.leftOut;
    }

    // Into the subfolder `name`, then back, the rules' path following.
    bool enter(const FolderHandle& parent, const FolderHandle& child, std::string& Folder, const std::string& name,
               const std::string& Mask)
    {
        const auto n = Folder.size();
        const std::size_t relative = relativeLength;
        Folder.append(name).push_back(services.separator());
        if (rules != nullptr) {
            path.resize(relativeLength);
            path.append(name).push_back('/');
            relativeLength = path.size();
        }
        road.push_back(child->id);
        const bool goOn = ScanLevel(child, Folder, Mask, child->id.fileSystem != parent->id.fileSystem);
        road.pop_back();
        Folder.resize(n);
        relativeLength = relative;
        return goOn;
    }

    // The subfolder, through a link only when it may be followed; nullptr when it is not there or cannot be
    // opened, which is said.
    FolderHandle openChild(const FolderHandle& parent, const std::string& Folder, const std::string& name) const
    {
        try {
            return services.openSubfolder(parent, name);
        } catch (const LinkNotFollowed&) {
            // Swapped for another user's link since it was listed.
            refused(Folder, name);
        } catch (const std::system_error& error) {
            failed(Folder + name + services.separator(), error.code());
        }
        return nullptr;
    }

    // One record for every file, so that handing a file over allocates nothing.
    const TSearchRec& recordOf(const FolderEntry& entry)
    {
        record.Name = entry.name;
        record.Size = static_cast<std::uint32_t>(entry.info.size);
        record.Attr = entry.hidden ? faHidden : 0;
        record.LastWrite = entry.info.lastWrite;
        record.SizeInBytes = entry.info.size;
        return record;
    }

    // `atDriveTop`: the folder may be the top of its drive, where the system keeps folders of its own.
    bool ScanLevel(const FolderHandle& handle, std::string& Folder, const std::string& Mask, bool atDriveTop)
    {
        ListingProblems problems;
        std::vector<FolderEntry> entries = services.listFolder(handle, problems);
        if (problems.firstError) {
            failed(Folder, problems.firstError);
        }
        for (const std::string& name : problems.refusedLinks) {
            refused(Folder, name);
        }
        if (onDanglingLink) {
            for (const std::string& name : problems.danglingLinks) {
                onDanglingLink(Folder + name);
            }
        }
        std::sort(entries.begin(), entries.end(),
                  [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
        for (const FolderEntry& entry : entries) {
            if (entry.info.kind == FileInfo::Kind::RegularFile && MatchesMask(entry.name, Mask) &&
                (rules == nullptr || !leavesOut(Folder, entry, atDriveTop)) && !onFile(Folder, recordOf(entry))) {
                return false;
            }
        }
        for (const FolderEntry& entry : entries) {
            if (entry.info.kind != FileInfo::Kind::Folder || leavesOut(Folder, entry, atDriveTop) ||
                !mayEnter(entry.info.id)) {
                continue;
            }
            const FolderHandle child = openChild(handle, Folder, entry.name);
            // What was opened may have been swapped in since the listing: it is what the loop check must see.
            if (!child || !mayEnter(child->id)) {
                continue;
            }
            if (!enter(handle, child, Folder, entry.name, Mask)) {
                return false;
            }
        }
        return true;
    }

    FileServices& services;
    const TFileFoundEvent& onFile;
    const std::optional<FileId> skip;
    const TFolderFailedEvent& onFailed;
    const TLinkRefusedEvent& onLinkRefused;
    const TDanglingLinkEvent& onDanglingLink;
    const ScanExclusions& exclusions;
    const ExclusionRules* const rules; // none when there are none to apply
    // The entry's path below the start folder as the rules read it, '/' between names, and the length of
    // the running folder's part of it.
    std::string path;
    std::size_t relativeLength = 0;
    std::vector<FileId> road;
    TSearchRec record;
};

} // namespace

namespace {

std::string startFolderText(FileServices& Services, const std::string& StartFolder)
{
    std::string folder = StartFolder.empty() ? Services.absolutePath("") : StartFolder;
    if (folder.empty() || folder.back() != Services.separator()) {
        folder.push_back(Services.separator());
    }
    return folder;
}

} // namespace

void ScanFolder(FileServices& Services, const std::string& StartFolder, const std::string& Mask,
                const TFileFoundEvent& OnFile, std::optional<FileId> skip, const TFolderFailedEvent& OnFolderFailed,
                const TLinkRefusedEvent& OnLinkRefused, const TDanglingLinkEvent& OnDanglingLink,
                const ScanExclusions& exclusions)
{
    const std::string folder = startFolderText(Services, StartFolder);
    FolderHandle start;
    try {
        start = Services.openFolder(folder);
    } catch (const std::system_error& error) {
        if (OnFolderFailed) {
            OnFolderFailed(folder, error.code().message());
        }
    }
    ScanFolder(Services, start, folder, Mask, OnFile, skip, OnFolderFailed, OnLinkRefused, OnDanglingLink, exclusions);
}

void ScanFolder(FileServices& Services, const FolderHandle& Start, const std::string& StartFolder,
                const std::string& Mask, const TFileFoundEvent& OnFile, std::optional<FileId> skip,
                const TFolderFailedEvent& OnFolderFailed, const TLinkRefusedEvent& OnLinkRefused,
                const TDanglingLinkEvent& OnDanglingLink, const ScanExclusions& exclusions)
{
    std::string folder = startFolderText(Services, StartFolder);
    FolderWalk(Services, OnFile, skip, OnFolderFailed, OnLinkRefused, OnDanglingLink, exclusions)
        .start(Start, folder, Mask.empty() ? "*.*" : Mask);
}
