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
               const TDanglingLinkEvent& onDanglingLink, const THiddenFolderEvent& onHiddenFolder)
        : services(services)
        , onFile(onFile)
        , skip(skip)
        , onFailed(onFailed)
        , onLinkRefused(onLinkRefused)
        , onDanglingLink(onDanglingLink)
        , onHiddenFolder(onHiddenFolder)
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

    void passOver(const std::string& folder, const std::string& name, bool atDriveTop) const
    {
        if (onHiddenFolder && !IsOwnFolder(name, atDriveTop)) {
            onHiddenFolder(folder, name);
        }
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
        const auto n = Folder.size();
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
                !onFile(Folder, recordOf(entry))) {
                return false;
            }
        }
        for (const FolderEntry& entry : entries) {
            if (entry.info.kind == FileInfo::Kind::Folder && entry.hidden) {
                passOver(Folder, entry.name, atDriveTop);
            }
            if (entry.info.kind != FileInfo::Kind::Folder || entry.hidden || !mayEnter(entry.info.id)) {
                continue;
            }
            const FolderHandle child = openChild(handle, Folder, entry.name);
            // What was opened may have been swapped in since the listing: it is what the loop check must see.
            if (!child || !mayEnter(child->id)) {
                continue;
            }
            Folder.append(entry.name).push_back(services.separator());
            road.push_back(child->id);
            const bool goOn = ScanLevel(child, Folder, Mask, child->id.fileSystem != handle->id.fileSystem);
            road.pop_back();
            if (!goOn) {
                return false;
            }
            Folder.resize(n);
        }
        return true;
    }

    FileServices& services;
    const TFileFoundEvent& onFile;
    const std::optional<FileId> skip;
    const TFolderFailedEvent& onFailed;
    const TLinkRefusedEvent& onLinkRefused;
    const TDanglingLinkEvent& onDanglingLink;
    const THiddenFolderEvent& onHiddenFolder;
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
                const THiddenFolderEvent& OnHiddenFolder)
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
    ScanFolder(Services, start, folder, Mask, OnFile, skip, OnFolderFailed, OnLinkRefused, OnDanglingLink,
               OnHiddenFolder);
}

void ScanFolder(FileServices& Services, const FolderHandle& Start, const std::string& StartFolder,
                const std::string& Mask, const TFileFoundEvent& OnFile, std::optional<FileId> skip,
                const TFolderFailedEvent& OnFolderFailed, const TLinkRefusedEvent& OnLinkRefused,
                const TDanglingLinkEvent& OnDanglingLink, const THiddenFolderEvent& OnHiddenFolder)
{
    std::string folder = startFolderText(Services, StartFolder);
    FolderWalk(Services, OnFile, skip, OnFolderFailed, OnLinkRefused, OnDanglingLink, OnHiddenFolder)
        .start(Start, folder, Mask.empty() ? "*.*" : Mask);
}
