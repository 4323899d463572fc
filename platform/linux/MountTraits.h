#pragma once

#include "engine/FileServices.h"
#include "platform/linux/MountEntry.h"

// What the mount's file system can hold and how it keeps time: by its type, or, for a FUSE driver that does
// not name itself (exfat-fuse shows "fuseblk"), by the signature of its source where it can be read.
FileSystemTraits TraitsOfMount(const MountEntry& mount);
