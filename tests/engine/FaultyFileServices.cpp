/*
 * Wraps another FileServices and passes the calls on, while letting a test break or observe chosen
 * steps: a subfolder that will not open, an altered listing, an invented amount of free space,
 * failing writes and flushes. The steps that stage, flush and publish copies are also noted in a
 * log, from which their order can be checked. With no fault or hook set, the results are those of
 * the wrapped object.
 */
#include "tests/engine/FaultyFileServices.h"

#include <cerrno>
#include <system_error>

FaultyFileServices::FaultyFileServices(FileServices& real)
    : real(real)
{
}

std::string FaultyFileServices::absolutePath(const std::string& path)
{
    return real.absolutePath(path);
}

FolderHandle FaultyFileServices::openFolder(const std::string& path)
{
    return real.openFolder(path);
}

std::string FaultyFileServices::pathOf(const FolderHandle& folder)
{
    return real.pathOf(folder);
}

FolderHandle FaultyFileServices::createFolderPath(const std::string& path, const FolderHandle& like)
{
    return real.createFolderPath(path, like);
}

FolderHandle FaultyFileServices::openSubfolder(const FolderHandle& parent, const std::string& name)
{
    // Both the parent's id and the name must match, so a folder of the same name elsewhere still
    // opens. The parent is tested first because a null one has no id to read.
    if (parent && parent->id == closedIn && name == closedSubfolder) {
        // The same kind of error as a system call denied access, so callers handle it as they
        // would a real one.
        throw std::system_error(EACCES, std::generic_category(), name);
    }
    return real.openSubfolder(parent, name);
}

FolderHandle FaultyFileServices::createSubfolder(const FolderHandle& parent, const std::string& name,
                                                 const FolderHandle& like)
{
    return real.createSubfolder(parent, name, like);
}

void FaultyFileServices::removeEmptyFolder(const FolderHandle& parent, const std::string& name) noexcept
{
    real.removeEmptyFolder(parent, name);
}

FileInfo FaultyFileServices::lookUp(const FolderHandle& folder, const std::string& name)
{
    return real.lookUp(folder, name);
}

std::vector<FolderEntry> FaultyFileServices::listFolder(const FolderHandle& folder, ListingProblems& problems)
{
    std::vector<FolderEntry> entries = real.listFolder(folder, problems);
    // Runs after the real listing and before the caller sees it, so the hook works on true
    // entries.
    if (onListing) {
        onListing(entries, problems);
    }
    return entries;
}

FreeSpace FaultyFileServices::freeSpace(const FolderHandle& folder)
{
    // When an answer is set, the wrapped object is not asked at all.
    return freeSpaceAnswer ? *freeSpaceAnswer : real.freeSpace(folder);
}

FileSystemTraits FaultyFileServices::traitsOf(const FolderHandle& folder)
{
    return real.traitsOf(folder);
}

std::optional<bool> FaultyFileServices::ignoresCase(const FolderHandle& folder, ProbeFile probe)
{
    return real.ignoresCase(folder, probe);
}

bool FaultyFileServices::sameContents(const FolderHandle& folderA, const std::string& nameA,
                                      const FolderHandle& folderB, const std::string& nameB)
{
    return real.sameContents(folderA, nameA, folderB, nameB);
}

std::optional<VolumePlace> FaultyFileServices::volumePlaceOf(const FolderHandle& folder)
{
    return real.volumePlaceOf(folder);
}

std::unique_ptr<FolderHold> FaultyFileServices::holdFolder(const FolderHandle& folder, bool exclusive)
{
    return real.holdFolder(folder, exclusive);
}

void FaultyFileServices::clearStaging(const FolderHandle& top)
{
    real.clearStaging(top);
}

FolderHandle FaultyFileServices::openStaging(const FolderHandle& top)
{
    return real.openStaging(top);
}

void FaultyFileServices::removeStaging(const FolderHandle& top, const FolderHandle& staging) noexcept
{
    real.removeStaging(top, staging);
}

StagedCopy FaultyFileServices::stageCopy(const FolderHandle& sourceFolder, const std::string& name,
                                         const FolderHandle& staging)
{
    // Noted before anything can fail, so a staging that throws still appears in the log.
    record("stage " + name);
    // Called before the source is read, which lets a test change things at the last moment before
    // the copy.
    if (onStage) {
        onStage();
    }
    StagedCopy copy = real.stageCopy(sourceFolder, name, staging);
    // The copy is made for real first and the failure comes after it, as on a disk that fills up
    // during the write.
    if (failWrites) {
        // A failed staging leaves nothing behind, whatever it had written.
        real.discard(copy);
        throw std::system_error(ENOSPC, std::generic_category(), "write");
    }
    return copy;
}

void FaultyFileServices::flush(const FolderHandle& staging)
{
    // Two entries frame the flush: "flush" when it starts and "flushed" once the real one has
    // returned. A failed flush leaves the first alone, and a "publish" that comes before "flushed"
    // shows files put in place too early.
    record("flush");
    if (onFlush) {
        onFlush();
    }
    // Thrown after the hook and before the real flush, which then never happens.
    if (failFlushes) {
        throw std::system_error(EIO, std::generic_category(), "syncfs");
    }
    real.flush(staging);
    record("flushed");
}

void FaultyFileServices::publish(const StagedCopy& copy, const FolderHandle& folder, const std::string& name,
                                 const std::optional<FileInfo>& replaced, const std::string& absolutePath)
{
    // Says that publishing was attempted, not that it succeeded, as the real call comes after.
    record("publish " + name);
    real.publish(copy, folder, name, replaced, absolutePath);
}

void FaultyFileServices::discard(const StagedCopy& copy) noexcept
{
    real.discard(copy);
}

std::string FaultyFileServices::versionsFolderBelow(const FolderHandle& top)
{
    return real.versionsFolderBelow(top);
}

void FaultyFileServices::record(std::string step)
{
    // Steps may be noted from several threads; the lock keeps the additions from colliding, and
    // the log's order is the order in which they got it.
    const std::lock_guard lock(logMutex);
    log.push_back(std::move(step));
}
