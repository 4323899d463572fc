#include "platform/DryRunFileServices.h"
#include "engine/SystemError.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace {

FolderHandle imaginedFolder(dev_t device)
{
    return std::make_shared<const OpenFolder>(OpenFolder{FileDescriptor(), device, 0});
}

// What mkdir would answer, without making anything.
void expectRoomForFolder(int parentFd, const std::string& name)
{
    struct stat status {};
    if (parentFd >= 0 && fstatat(parentFd, name.c_str(), &status, 0) == 0 && !S_ISDIR(status.st_mode)) {
        errno = EEXIST;
        ThrowSystemError(name);
    }
}

} // namespace

FolderHandle DryRunFileServices::createFolderPath(const std::string& path, const FolderHandle&)
{
    expectRoomForFolder(AT_FDCWD, path);
    return imaginedFolder(0);
}

FolderHandle DryRunFileServices::createSubfolder(const FolderHandle& parent, const std::string& name,
                                                 const FolderHandle&)
{
    // A real run would meet another user's link there, and refuse it.
    try {
        openSubfolder(parent, name);
    } catch (const LinkNotFollowed&) {
        throw;
    } catch (const std::system_error&) {
        // Whatever else stands there, mkdir's answer follows.
    }
    expectRoomForFolder(parent->fd.get(), name);
    return imaginedFolder(parent->device);
}

// It only reads, but what it reads must not be half-written by another run: it is held as read, so that
// it is refused beside a run writing into or around either folder, yet stands in the way of no run that
// only reads them.
std::unique_ptr<FolderHold> DryRunFileServices::holdFolder(const FolderHandle& folder, bool)
{
    if (!folder->fd.isOpen()) {
        return std::make_unique<FolderHold>(); // an imagined folder: nothing to hold
    }
    return PosixFileServices::holdFolder(folder, false);
}

void DryRunFileServices::clearStaging(const FolderHandle&)
{
}

FolderHandle DryRunFileServices::openStaging(const FolderHandle& top)
{
    return imaginedFolder(top->device);
}

void DryRunFileServices::removeStaging(const FolderHandle&, const FolderHandle&) noexcept
{
}

StagedCopy DryRunFileServices::stageCopy(const FolderHandle& sourceFolder, const std::string& name,
                                         const FolderHandle& staging)
{
    const FileInfo source = lookUp(sourceFolder, name);
    if (source.kind != FileInfo::Kind::RegularFile) {
        errno = source.kind == FileInfo::Kind::Absent   ? ENOENT
                : source.kind == FileInfo::Kind::Folder ? EISDIR
                                                        : EINVAL;
        ThrowSystemError(name);
    }
    return {staging, name, source.size, source.lastWrite};
}

void DryRunFileServices::flush(const FolderHandle&)
{
}

void DryRunFileServices::publish(const StagedCopy&, const FolderHandle&, const std::string&,
                                 const std::optional<FileInfo>&, const std::string&)
{
}

void DryRunFileServices::discard(const StagedCopy&) noexcept
{
}
