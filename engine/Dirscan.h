#pragma once

#include "engine/ExclusionRules.h"
#include "engine/FileServices.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

inline constexpr std::uint32_t faReadOnly = 0x01;
inline constexpr std::uint32_t faHidden = 0x02;
inline constexpr std::uint32_t faSysFile = 0x04;
inline constexpr std::uint32_t faVolumeID = 0x08;
inline constexpr std::uint32_t faDirectory = 0x10;
inline constexpr std::uint32_t faArchive = 0x20;
inline constexpr std::uint32_t faAnyFile = 0x3F;

// One entry of a folder listing.
struct TSearchRec {
    std::uint32_t Size = 0; // low 32 bits of the size
    std::uint32_t Attr = 0;
    std::string Name;
    std::uint32_t ExcludeAttr = 0; // attribute bits that kept entries out of the listing
    FileTime LastWrite;            // as the file system keeps it, links followed
    std::uint64_t SizeInBytes = 0; // the whole size
};

// Return false to stop the whole walk.
using TFileFoundEvent = std::function<bool(const std::string& Folder, const TSearchRec& Entry)>;
// A folder (ending in a separator) that could not be opened or read in full, with the reason.
using TFolderFailedEvent = std::function<void(const std::string& Folder, const std::string& Reason)>;
// A symbolic link (its path) that was not followed, for it belongs to another user than the walk's and root.
using TLinkRefusedEvent = std::function<void(const std::string& Path)>;
// A symbolic link (its path) whose target is missing: nothing to copy, yet its user may expect something there.
using TDanglingLinkEvent = std::function<void(const std::string& Path)>;
// An entry the walk left out (`Name` in the running folder `Folder`, ending in a separator; a folder when
// `IsFolder`), with why: a hidden folder, or the user's rules. Never one of the program's own folders, nor the
// system's at what may be a drive's top (IsOwnFolder): those are never entered, whatever the rules.
using TLeftOutEvent =
    std::function<void(const std::string& Folder, const std::string& Name, bool IsFolder, const ExclusionVerdict& Why)>;

// What the walk leaves out besides what it cannot enter: without rules, the hidden folders.
struct ScanExclusions {
    const ExclusionRules* rules = nullptr;
    bool ignoreCase = false; // the names of the walked side are found whatever their case
    TLeftOutEvent onLeftOut; // once for each entry left out; nothing below a folder left out is seen
};

// Walks StartFolder through `Services` depth-first and hands OnFile every file whose name matches Mask: a folder's
// files first, then its subfolders in name order. What `exclusions` leave out (hidden subfolders, by default), the
// folder `skip` and folders already on the current road (a link loop) are not entered, nor are links of another user
// (OnLinkRefused hears of them); OnDanglingLink hears of each link whose target is missing. Each
// folder is reached from its parent's open folder, so paths of any length are walked. A start folder that does not
// exist holds nothing; one that exists but cannot be read, and every folder below that cannot, goes to OnFolderFailed
// once.
void ScanFolder(FileServices& Services, const std::string& StartFolder, const std::string& Mask,
                const TFileFoundEvent& OnFile, std::optional<FileId> skip = std::nullopt,
                const TFolderFailedEvent& OnFolderFailed = {}, const TLinkRefusedEvent& OnLinkRefused = {},
                const TDanglingLinkEvent& OnDanglingLink = {}, const ScanExclusions& exclusions = {});
// The same walk from the folder `Start`, open already, which `StartFolder` names in what the walk hands over;
// nullptr holds nothing.
void ScanFolder(FileServices& Services, const FolderHandle& Start, const std::string& StartFolder,
                const std::string& Mask, const TFileFoundEvent& OnFile, std::optional<FileId> skip = std::nullopt,
                const TFolderFailedEvent& OnFolderFailed = {}, const TLinkRefusedEvent& OnLinkRefused = {},
                const TDanglingLinkEvent& OnDanglingLink = {}, const ScanExclusions& exclusions = {});
