#pragma once

#include "engine/TrashUsed.h"

#include <sys/types.h>

#include <string>

// What a user knows a trash by: the home trash, or the drive whose top holds it, and its files/ folder.
TrashUsed HomeTrashUsed(int filesFd);
// The trash whose files/ folder is `filesFd`, at the top of the mount open as `topFd`.
TrashUsed TopTrashUsed(int filesFd, int topFd);

// Whether the block device `device` is removable (a USB key, a memory card), as the kernel tells below `sys`:
// a partition asks its disk. False for what is no block device (tmpfs, FUSE, network shares, btrfs subvolumes).
bool IsRemovable(dev_t device, const std::string& sys = "/sys");
