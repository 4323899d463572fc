/*
 * Puts a check in front of the in-memory file services: a call is placed on or off the drive by
 * its path or folder handle, then reach() throws or lets the base class do the work. Five
 * operations go through the counting reach(), which is what makes the drive go. The noexcept calls
 * skip their work instead of throwing, and listing and free space report the loss in their
 * results. Once set, isGone is never cleared.
 */
#include "tests/engine/VanishingDrive.h"

#include <cerrno>
#include <system_error>

// The folder `top` must already be in the tree, since it is opened here to learn its file system.
// topPath is declared before drive in the class, so it is ready when that initialiser uses it.
VanishingDrive::VanishingDrive(MemoryTree& tree, const std::string& top, Operation operation, int nth)
    : MemoryFileServices(tree)
    , topPath(tree.path(top))
    , drive(MemoryFileServices::openFolder(topPath)->id.fileSystem)
    , goesAt(operation)
    , nth(nth)
{
}

bool VanishingDrive::onDrive(const FolderHandle& folder) const
{
    // A null handle counts as off the drive.
    return folder && folder->id.fileSystem == drive;
}

bool VanishingDrive::onDrive(const std::string& path) const
{
    // The added slash keeps a sibling out: with a top of /t/B, /t/B/x is on the drive but /t/B2 is
    // not.
    return path == topPath || path.starts_with(topPath + "/");
}

void VanishingDrive::reach(bool onTheDrive) const
{
    if (onTheDrive && isGone) {
        throw std::system_error(ENOTCONN, std::generic_category());
    }
}

void VanishingDrive::reach(bool onTheDrive, Operation called)
{
    // The order of the tests matters: ++calls runs only for the chosen operation on the drive.
    // With nth 3, two such calls pass and the third sets isGone, then itself throws below.
    if (onTheDrive && called == goesAt && ++calls >= nth) {
        isGone = true;
    }
    reach(onTheDrive);
}

FolderHandle VanishingDrive::openFolder(const std::string& path)
{
    reach(onDrive(path));
    return MemoryFileServices::openFolder(path);
}

FolderHandle VanishingDrive::createFolderPath(const std::string& path, const FolderHandle& like)
{
    reach(onDrive(path));
    return MemoryFileServices::createFolderPath(path, like);
}

FolderHandle VanishingDrive::openSubfolder(const FolderHandle& parent, const std::string& name)
{
    reach(onDrive(parent));
    return MemoryFileServices::openSubfolder(parent, name);
}

FolderHandle VanishingDrive::createSubfolder(const FolderHandle& parent, const std::string& name,
                                             const FolderHandle& like)
{
    reach(onDrive(parent), Operation::CreateSubfolder);
    return MemoryFileServices::createSubfolder(parent, name, like);
}

void VanishingDrive::removeEmptyFolder(const FolderHandle& parent, const std::string& name) noexcept
{
    // An exception leaving a noexcept function would end the program, so on a gone drive the
    // folder just stays.
    if (!(isGone && onDrive(parent))) {
        MemoryFileServices::removeEmptyFolder(parent, name);
    }
}

FileInfo VanishingDrive::lookUp(const FolderHandle& folder, const std::string& name)
{
    reach(onDrive(folder), Operation::LookUp);
    return MemoryFileServices::lookUp(folder, name);
}

std::vector<FolderEntry> VanishingDrive::listFolder(const FolderHandle& folder, ListingProblems& problems)
{
    // The loss is told through `problems`, not thrown: without firstError the empty list would
    // pass for an empty folder.
    if (isGone && onDrive(folder)) {
        problems.firstError = std::error_code(ENOTCONN, std::generic_category());
        return {};
    }
    return MemoryFileServices::listFolder(folder, problems);
}

// A drive that answers tells its free space, as a real one does.
FreeSpace VanishingDrive::freeSpace(const FolderHandle& folder)
{
    if (isGone && onDrive(folder)) {
        return {.driveGone = true};
    }
    // 2^40 bytes, 1 TiB; the 64-bit type is needed because shifting a 32-bit int that far is
    // undefined.
    return {.bytes = std::uint64_t{1} << 40};
}

std::optional<bool> VanishingDrive::ignoresCase(const FolderHandle& folder, ProbeFile probe)
{
    reach(onDrive(folder));
    return MemoryFileServices::ignoresCase(folder, probe);
}

bool VanishingDrive::sameContents(const FolderHandle& folderA, const std::string& nameA, const FolderHandle& folderB,
                                  const std::string& nameB)
{
    // One side on the gone drive is enough to fail the comparison.
    reach(onDrive(folderA) || onDrive(folderB));
    return MemoryFileServices::sameContents(folderA, nameA, folderB, nameB);
}

std::unique_ptr<FolderHold> VanishingDrive::holdFolder(const FolderHandle& folder, bool exclusive)
{
    reach(onDrive(folder));
    return MemoryFileServices::holdFolder(folder, exclusive);
}

void VanishingDrive::clearStaging(const FolderHandle& top)
{
    reach(onDrive(top));
    MemoryFileServices::clearStaging(top);
}

FolderHandle VanishingDrive::openStaging(const FolderHandle& top)
{
    reach(onDrive(top));
    return MemoryFileServices::openStaging(top);
}

void VanishingDrive::removeStaging(const FolderHandle& top, const FolderHandle& staging) noexcept
{
    if (!(isGone && onDrive(top))) {
        MemoryFileServices::removeStaging(top, staging);
    }
}

StagedCopy VanishingDrive::stageCopy(const FolderHandle& sourceFolder, const std::string& name,
                                     const FolderHandle& staging)
{
    // Reading from the drive fails once it is gone but does not count towards nth; staging onto it
    // does. Both checks come before the unreadable name, so ENOTCONN wins over EIO.
    reach(onDrive(sourceFolder));
    reach(onDrive(staging), Operation::StageCopy);
    if (name == unreadable) {
        throw std::system_error(EIO, std::generic_category(), name);
    }
    return MemoryFileServices::stageCopy(sourceFolder, name, staging);
}

void VanishingDrive::flush(const FolderHandle& staging)
{
    reach(onDrive(staging), Operation::Flush);
    MemoryFileServices::flush(staging);
}

void VanishingDrive::publish(const StagedCopy& copy, const FolderHandle& folder, const std::string& name,
                             const std::optional<FileInfo>& replaced, const std::string& absolutePath)
{
    reach(onDrive(folder), Operation::Publish);
    MemoryFileServices::publish(copy, folder, name, replaced, absolutePath);
}

void VanishingDrive::discard(const StagedCopy& copy) noexcept
{
    if (!(isGone && onDrive(copy.staging))) {
        MemoryFileServices::discard(copy);
    }
}
