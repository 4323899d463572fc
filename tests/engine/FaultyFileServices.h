#pragma once

#include "engine/FileServices.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Wraps any file services with faults that can be switched on, and a log of the steps of every copy.
class FaultyFileServices : public FileServices {
public:
    explicit FaultyFileServices(FileServices& real);

    // Each copy fails as on a full disk, once its content is written: it is taken away again.
    bool failWrites = false;
    bool failFlushes = false;
    // Runs in place of a flush, e.g. to stop the process as a crash would.
    std::function<void()> onFlush;
    // Runs as each copy starts to be staged.
    std::function<void()> onStage;
    // The subfolder of this name in the folder `closedIn` cannot be opened, as one the run may not enter.
    FileId closedIn;
    std::string closedSubfolder;
    // What freeSpace answers in place of the wrapped services, e.g. a drive that tells no size.
    std::optional<FreeSpace> freeSpaceAnswer;
    // Runs on each folder's listing before the scan sees it, e.g. to cut it short with a read error.
    std::function<void(std::vector<FolderEntry>& entries, ListingProblems& problems)> onListing;
    // "stage NAME", "flush" and "flushed" at its start and end, "publish NAME"; a flush is made on a
    // thread of its own.
    std::vector<std::string> log;

    char separator() const override { return real.separator(); }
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
    std::vector<TrashUsed> trashesUsed() const override { return real.trashesUsed(); }
    bool writesNothing() const override { return real.writesNothing(); }

private:
    void record(std::string step);

    FileServices& real;
    std::mutex logMutex;
};
