/*
 * Translates between POSIX file data and the engine's own types, and gets a descriptor back out of
 * a folder handle, with -1 for an empty handle.
 */
#include "platform/posix/PosixFolder.h"

#include <utility>

PosixFolder::PosixFolder(FileDescriptor descriptor, const struct stat& status)
    : Folder(IdOf(status))
    , descriptor(std::move(descriptor))
{
}

int DescriptorOf(const FolderHandle& folder)
{
    // Throws std::bad_cast for a folder of other services: it has no descriptor to give.
    return folder ? dynamic_cast<const PosixFolder&>(*folder).fd() : -1;
}

FileId IdOf(const struct stat& status)
{
    // Device and inode go together, since an inode number is unique only within its file system.
    return {{static_cast<std::uint64_t>(status.st_dev)}, static_cast<std::uint64_t>(status.st_ino)};
}

FileInfo InfoOf(const struct stat& status)
{
    // A symbolic link looked at without following it becomes Other, as do devices, sockets and
    // FIFOs.
    const FileInfo::Kind kind = S_ISREG(status.st_mode)   ? FileInfo::Kind::RegularFile
                                : S_ISDIR(status.st_mode) ? FileInfo::Kind::Folder
                                                          : FileInfo::Kind::Other;
    return {kind, FileTimeOf(status.st_mtim), static_cast<std::uint64_t>(status.st_size), IdOf(status)};
}

FileTime FileTimeOf(const timespec& time)
{
    return {static_cast<std::int64_t>(time.tv_sec), static_cast<std::uint32_t>(time.tv_nsec)};
}

timespec TimespecOf(const FileTime& time)
{
    // The reverse of FileTimeOf(): seconds and nanoseconds stay separate, so nothing is rounded.
    return {static_cast<std::time_t>(time.seconds), static_cast<long>(time.nanoseconds)};
}
