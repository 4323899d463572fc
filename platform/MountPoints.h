#pragma once

#include <string>
#include <vector>

// The mount points strictly below the open folder `folderFd`, as the kernel lists them for this process.
std::vector<std::string> MountPointsBelow(int folderFd);
