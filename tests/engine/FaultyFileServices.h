#pragma once

#include "platform/posix/PosixFileServices.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

// The real file services with faults that can be switched on, and a log of the steps of every copy.
class FaultyFileServices : public PosixFileServices {
public:
    // Writes half of a file's content, then fails as a full disk would.
    bool failWrites = false;
    bool failFlushes = false;
    // Runs in place of a flush, e.g. to stop the process as a crash would.
    std::function<void()> onFlush;
    // Runs as each copy starts to be staged.
    std::function<void()> onStage;
    // The subfolder of this name in the folder `closedIn` cannot be opened, as one the run may not enter.
    FileId closedIn;
    std::string closedSubfolder;
    // Runs on each folder's listing before the scan sees it, e.g. to cut it short with a read error.
    std::function<void(std::vector<FolderEntry>& entries, ListingProblems& problems)> onListing;
    // "stage NAME", "flush" and "flushed" at its start and end, "publish NAME"; a flush is made on a
    // thread of its own.
    std::vector<std::string> log;

    FolderHandle openSubfolder(const FolderHandle& parent, const std::string& name) override;
    std::vector<FolderEntry> listFolder(const FolderHandle& folder, ListingProblems& problems) override;
    StagedCopy stageCopy(const FolderHandle& sourceFolder, const std::string& name,
                         const FolderHandle& staging) override;
    void flush(const FolderHandle& staging) override;
    void publish(const StagedCopy& copy, const FolderHandle& folder, const std::string& name,
                 const std::optional<FileInfo>& replaced, const std::string& absolutePath) override;

protected:
    void copyContent(int sourceFd, int targetFd, std::uint64_t size) override;

private:
    void record(std::string step);

    std::mutex logMutex;
};
