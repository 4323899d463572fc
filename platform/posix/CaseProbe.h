#pragma once

#include <optional>

// Whether the file system of the open folder `folderFd` finds a name whatever its case, learnt without writing:
// an entry looked up in the other case is found as the same file (ignores case), or found as another file
// listed beside it, or not found (keeps case apart). None where no entry can tell: no name with a letter.
std::optional<bool> IgnoresCaseOfEntries(int folderFd);
// The same learnt by creating a hidden probe file there and looking it up in the other case; none where it
// cannot be made (a folder that cannot be written, a full drive).
std::optional<bool> ProbeIgnoresCase(int folderFd);
