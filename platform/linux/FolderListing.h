#pragma once

#include "engine/FileServices.h"

#include <vector>

// The folders and regular files of one open folder, unsorted: FIFOs, sockets, devices and dangling links
// never are listed. A name starting with a dot is hidden. Links of another user than this process's and
// root are not followed: their names go to `problems`, as do those of dangling links and the first thing
// that could not be read.
std::vector<FolderEntry> ListFolder(int folderFd, ListingProblems& problems);
