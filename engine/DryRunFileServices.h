#pragma once

#include "engine/FileServices.h"

#include <memory>

// Reads through the services it wraps and changes nothing. Folders it is asked to create are imagined, so
// a dry run reports each of them once, as a real run would, and what would refuse a real run refuses it
// too: a file where a folder must be made, a source that cannot be read, another user's link.
class DryRunFileServices : public FileServices {
public:
    explicit DryRunFileServices(std::unique_ptr<FileServices> real);

    char separator() const override { return real->separator(); }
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
    bool writesNothing() const override { return true; }

private:
    std::unique_ptr<FileServices> real;
};
