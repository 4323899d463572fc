#include "tests/engine/FaultyFileServices.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

FolderHandle FaultyFileServices::openSubfolder(const FolderHandle& parent, const std::string& name)
{
    if (parent && parent->id == closedIn && name == closedSubfolder) {
        throw std::system_error(EACCES, std::generic_category(), name);
    }
    return PosixFileServices::openSubfolder(parent, name);
}

std::vector<FolderEntry> FaultyFileServices::listFolder(const FolderHandle& folder, ListingProblems& problems)
{
    std::vector<FolderEntry> entries = PosixFileServices::listFolder(folder, problems);
    if (onListing) {
        onListing(entries, problems);
    }
    return entries;
}

StagedCopy FaultyFileServices::stageCopy(const FolderHandle& sourceFolder, const std::string& name,
                                         const FolderHandle& staging)
{
    record("stage " + name);
    if (onStage) {
        onStage();
    }
    return PosixFileServices::stageCopy(sourceFolder, name, staging);
}

void FaultyFileServices::flush(const FolderHandle& staging)
{
    record("flush");
    if (onFlush) {
        onFlush();
    }
    if (failFlushes) {
        throw std::system_error(EIO, std::generic_category(), "syncfs");
    }
    PosixFileServices::flush(staging);
    record("flushed");
}

void FaultyFileServices::publish(const StagedCopy& copy, const FolderHandle& folder, const std::string& name,
                                 const std::optional<FileInfo>& replaced, const std::string& absolutePath)
{
    record("publish " + name);
    PosixFileServices::publish(copy, folder, name, replaced, absolutePath);
}

void FaultyFileServices::record(std::string step)
{
    const std::lock_guard lock(logMutex);
    log.push_back(std::move(step));
}

void FaultyFileServices::copyContent(int sourceFd, int targetFd, std::uint64_t size)
{
    if (!failWrites) {
        PosixFileServices::copyContent(sourceFd, targetFd, size);
        return;
    }
    std::vector<char> half(size / 2);
    if (read(sourceFd, half.data(), half.size()) < 0 || write(targetFd, half.data(), half.size()) < 0) {
        throw std::system_error(errno, std::generic_category(), "half copy");
    }
    throw std::system_error(ENOSPC, std::generic_category(), "write");
}
