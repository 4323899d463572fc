#pragma once

#include <compare>
#include <cstdint>

// The mount a file is reached through. A bind mount or a btrfs subvolume shows the same file system under
// another device or mount point; a hard link or a rename only works within one mount.
struct MountIdentity {
    bool isMountId = false; // the kernel's mount id (Linux 5.8+); else the file's device number
    std::uint64_t value = 0;

    auto operator<=>(const MountIdentity&) const = default;
};

// The mount of `name` in the open folder `folderFd` ("" with AT_EMPTY_PATH for the folder itself); `flags`
// as statx takes them. Throws std::system_error.
MountIdentity MountOf(int folderFd, const char* name, int flags);
