#pragma once

#include <optional>
#include <string>

// One line of /proc/self/mountinfo: a mount as the kernel lists it for this process.
struct MountEntry {
    std::string root; // the folder of the file system shown at the mount point, "/" for its top
    std::string mountPoint;
    std::string type;    // "vfat", "fuseblk", "fuse.fusefat", ...
    std::string source;  // a device, an image file, or any word the mounter chose
    std::string options; // the file system's own: "rw,user_id=1000,group_id=1000", ...
};

// The mount the open folder `folderFd` is reached through; none where the kernel does not list it.
std::optional<MountEntry> MountEntryOf(int folderFd);
