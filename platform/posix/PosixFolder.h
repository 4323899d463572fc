#pragma once

#include "engine/FileServices.h"
#include "platform/posix/FileDescriptor.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <ctime>

// A folder the POSIX services opened: its descriptor.
class PosixFolder final : public Folder {
public:
    PosixFolder(FileDescriptor descriptor, const struct stat& status);

    int fd() const { return descriptor.get(); }

    // For a staging folder, learnt from the first copy published out of it: whether a rename keeps a file's
    // last-write time, or gives it the current time as fusefat does.
    enum class RenameTimes : std::uint8_t { Unknown, Kept, Reset };
    mutable std::atomic<RenameTimes> renameTimes = RenameTimes::Unknown;

private:
    FileDescriptor descriptor;
};

// The descriptor of a folder of the POSIX services; -1 for none.
int DescriptorOf(const FolderHandle& folder);

FileId IdOf(const struct stat& status);
// What stands there, from what stat said of it.
FileInfo InfoOf(const struct stat& status);
FileTime FileTimeOf(const timespec& time);
timespec TimespecOf(const FileTime& time);
