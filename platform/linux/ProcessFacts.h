#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the system tells of a process of this machine, from /proc, read with a bound on each file so that
// nothing a user makes there costs much.

// The process's real user and groups.
struct Credentials {
    uid_t user = 0;
    gid_t group = 0;
    std::vector<gid_t> groups;
};

// At most `limit` bytes from the open file `fd`; none when reading fails.
std::optional<std::string> ReadAtMost(int fd, std::size_t limit);
// At most `limit` bytes of the file at `path`, for a file of /proc or another small one; none when it
// cannot be opened or read, or is no regular file.
std::optional<std::string> ReadSmallFile(int folderFd, const char* path, std::size_t limit);
// When the process started, in clock ticks since boot (field 22 of /proc/PID/stat); none when it is gone.
std::optional<std::uint64_t> ProcessStartTime(pid_t process);
// From the Uid:, Gid: and Groups: lines of /proc/PID/status; none when it is gone.
std::optional<Credentials> ProcessCredentials(pid_t process);
// Whether /proc/locks shows `process` holding a flock on the file `file`; none when the list is too long
// to be read to its end.
std::optional<bool> HoldsFileLock(pid_t process, const struct stat& file);
// Whether the permission bits of the folder `folder` let `who` write into it, or read it, and search it.
// Root passes always.
bool CouldUse(const Credentials& who, const struct stat& folder, bool writes);
