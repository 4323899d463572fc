#pragma once

#include "tests/support/MemoryFileServices.h"

#include <atomic>
#include <string>

// The in-memory services with a drive that goes away during a run, as one unplugged or a share lost does:
// from the `nth` call of `operation` on it on, every call on that drive fails with ENOTCONN and the drive
// no longer tells its free space. The drive is a file system of its own in the tree, from `top` down.
class VanishingDrive : public MemoryFileServices {
public:
    enum class Operation { LookUp, CreateSubfolder, StageCopy, Flush, Publish };

    VanishingDrive(MemoryTree& tree, const std::string& top, Operation operation, int nth);

    // A file of this name, wherever it is, cannot be read, as one on a bad sector: staging it fails with EIO.
    std::string unreadable;

    FolderHandle openFolder(const std::string& path) override;
    FolderHandle createFolderPath(const std::string& path, const FolderHandle& like) override;
    FolderHandle openSubfolder(const FolderHandle& parent, const std::string& name) override;
    FolderHandle createSubfolder(const FolderHandle& parent, const std::string& name,
                                 const FolderHandle& like) override;
    void removeEmptyFolder(const FolderHandle& parent, const std::string& name) noexcept override;
    FileInfo lookUp(const FolderHandle& folder, const std::string& name) override;
    std::vector<FolderEntry> listFolder(const FolderHandle& folder, ListingProblems& problems) override;
    FreeSpace freeSpace(const FolderHandle& folder) override;
    std::optional<bool> ignoresCase(const FolderHandle& folder, ProbeFile probe) override;
    bool sameContents(const FolderHandle& folderA, const std::string& nameA, const FolderHandle& folderB,
                      const std::string& nameB) override;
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

private:
    bool onDrive(const FolderHandle& folder) const;
    bool onDrive(const std::string& path) const;
    // Throws as the drive does once it is gone, for a call on it.
    void reach(bool onTheDrive) const;
    // The same for a call of `called`, counted first when it is the one the drive goes at.
    void reach(bool onTheDrive, Operation called);

    const std::string topPath;
    const FileSystemId drive;
    const Operation goesAt;
    const int nth;
    std::atomic<int> calls = 0;
    std::atomic<bool> isGone = false;
};
