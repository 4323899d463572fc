#pragma once

#include "engine/FileServices.h"
#include "platform/windows/FileHandle.h"
#include "platform/windows/ReplacedVersions.h"
#include "platform/windows/WindowsRunRegistry.h"

#include <atomic>
#include <cstdint>

// The file services of Windows: wide calls on \\?\ paths, each folder held open by a handle. A chosen folder
// is opened without delete sharing, so that it cannot be renamed or removed under the run; the folders
// below it share deletion, since a run removes the empty ones it made while it still holds them. A replaced
// target's old version is kept first (ReplacedVersions), unless that is turned off.
class WindowsFileServices : public FileServices {
public:
    explicit WindowsFileServices(bool keepReplacedVersions = true);

    char separator() const override { return '\\'; }
    std::string absolutePath(const std::string& path) override;
    FolderHandle openFolder(const std::string& path) override;
    std::string pathOf(const FolderHandle& folder) override;
    FolderHandle createFolderPath(const std::string& path, const FolderHandle& like) override;
    FolderHandle openSubfolder(const FolderHandle& parent, const std::string& name) override;
    FolderHandle createSubfolder(const FolderHandle& parent, const std::string& name,
                                 const FolderHandle& like) override;
    void removeEmptyFolder(const FolderHandle& parent, const std::string& name) noexcept override;
    FileInfo lookUp(const FolderHandle& folder, const std::string& name) override;
    std::vector<FolderEntry> listFolder(const FolderHandle& folder, ListingProblems& problems) override;
    FreeSpace freeSpace(const FolderHandle& folder) override;
    FileSystemTraits traitsOf(const FolderHandle& folder) override;
    std::optional<bool> ignoresCase(const FolderHandle& folder, ProbeFile probe) override;
    bool sameContents(const FolderHandle& folderA, const std::string& nameA, const FolderHandle& folderB,
                      const std::string& nameB) override;
    std::optional<VolumePlace> volumePlaceOf(const FolderHandle& folder) override;
    std::unique_ptr<FolderHold> holdFolder(const FolderHandle& folder, bool exclusive) override;
    void clearStaging(const FolderHandle& top) override;
    FolderHandle openStaging(const FolderHandle& top) override;
    void removeStaging(const FolderHandle& top, const FolderHandle& staging) noexcept override;
    StagedCopy stageCopy(const FolderHandle& sourceFolder, const std::string& name,
                         const FolderHandle& staging) override;
    void flush(const FolderHandle& staging) override;
    void publish(const StagedCopy& copy, const FolderHandle& folder, const std::string& name,
                 const std::optional<FileInfo>& replaced, const std::string& absolutePath) override;
    void discard(const StagedCopy& copy) noexcept override;
    std::string versionsFolderBelow(const FolderHandle& top) override;

private:
    FileHandle createTemporary(StagedCopy& copy);
    void writeStagedCopy(void* source, FileInfo& status, StagedCopy& copy);
    void publishNew(const StagedCopy& copy, const FolderHandle& folder, const std::string& name);
    void publishOver(const StagedCopy& copy, const FolderHandle& folder, const std::string& name,
                     const FileInfo& replaced);

    bool keepReplacedVersions;
    ReplacedVersions versions;
    WindowsRunRegistry runs;
    // This run's part of its temporaries' names, beside the host and the process.
    const std::uint64_t runPart;
    std::atomic<std::uint64_t> temporaries = 0;
};
