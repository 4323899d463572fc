#include "platform/posix/RenamedCopyTime.h"
#include "engine/CopyRefused.h"
#include "engine/TimeComparison.h"
#include "platform/posix/SystemError.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

namespace {

using RenameTimes = PosixFolder::RenameTimes;

// A source written in the last moments looks kept even where the rename gave the copy the current time.
constexpr std::int64_t recentSeconds = 10;

FileTime LastWriteOf(int folderFd, const std::string& name)
{
    struct stat status {};
    if (fstatat(folderFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        ThrowSystemError(name);
    }
    return FileTimeOf(status.st_mtim);
}

} // namespace

bool IsTimeKept(const FileTime& kept, const FileTime& wanted)
{
    return !IsStrictlyEarlier(kept, wanted) && !IsStrictlyEarlier(wanted, kept);
}

// Learnt once per staging folder, at the first copy that can tell, so that other file systems pay for it once.
void KeepLastWriteAfterRename(const PosixFolder& staging, int folderFd, const std::string& name,
                              const FileTime& sourceLastWrite)
{
    const RenameTimes known = staging.renameTimes.load(std::memory_order_relaxed);
    if (known == RenameTimes::Kept) {
        return;
    }
    if (known == RenameTimes::Unknown && IsTimeKept(LastWriteOf(folderFd, name), sourceLastWrite)) {
        if (sourceLastWrite.seconds < std::time(nullptr) - recentSeconds) {
            staging.renameTimes.store(RenameTimes::Kept, std::memory_order_relaxed);
        }
        return;
    }
    staging.renameTimes.store(RenameTimes::Reset, std::memory_order_relaxed);
    // Both times: fusefat ignores a change of the last write alone.
    const timespec times[2] = {{0, UTIME_NOW}, TimespecOf(sourceLastWrite)};
    if (utimensat(folderFd, name.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
        ThrowSystemError(name);
    }
    if (!IsTimeKept(LastWriteOf(folderFd, name), sourceLastWrite)) {
        throw CopyRefused(CopyRefused::Reason::LastWriteNotKept);
    }
}
