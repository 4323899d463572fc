#pragma once

#include "engine/FileServices.h"
#include "platform/windows/WindowsFolder.h"

#include <vector>

// The folders and regular files of `folder`, unsorted, each with the id lookUp gives it. Hidden means the
// hidden or the system attribute; a leading dot means nothing on Windows. A link or junction is followed
// under OpenTrusted's rule: another user's goes to `problems`, unfollowed, as do one whose target is missing
// and the first thing that could not be read.
std::vector<FolderEntry> ListFolder(const WindowsFolder& folder, ListingProblems& problems);
