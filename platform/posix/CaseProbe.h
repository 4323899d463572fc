#pragma once

#include <optional>

// Whether the file system of the open folder `folderFd` finds a name whatever its case. Learnt by creating a
// hidden probe file there and looking it up in capitals; where it cannot be made there, by looking up one
// of the folder's entries in another case. None where it cannot tell (an empty folder that cannot be written).
std::optional<bool> IgnoresCase(int folderFd);
