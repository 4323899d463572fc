#pragma once

#include <string>
#include <vector>

// The mount points strictly below the open folder `folderFd`, as the kernel lists them for this process,
// each as its path below that folder.
std::vector<std::string> MountPointsBelow(int folderFd);

// Opens the folder `relative` below the open folder `folderFd` one name at a time, following no link on the
// way: a folder swapped for a link since the mount points were listed leads nowhere. -1 with errno otherwise.
int OpenFolderBelow(int folderFd, const std::string& relative);
