#pragma once

#include <optional>
#include <string>

// Whether the volume at `root` (as VolumeRootOf gives it) has a Recycle Bin that keeps what is deleted into it.
// Windows has none on removable and network volumes, and there deletes outright while reporting success;
// Wine does the same on any drive when its trash folder cannot be made.
bool HasWorkingRecycleBin(const std::wstring& root);

// The number of items in the bin of the volume at `root`; none where it does not answer.
std::optional<long long> ItemsInBin(const std::wstring& root);

// Whether the shell can be handed `path` (a \\?\ path): it takes no \\?\ paths, and its short form reads
// other names than the \\?\ form where it is MAX_PATH long or more or ends a name with a dot or a space.
bool ShellCanTake(const std::wstring& path);

// Moves the file `path` (one the shell can take) into the Recycle Bin of the volume at `root`. Throws
// std::system_error when the file stays in place, and also when it is gone but the bin did not receive it.
void MoveToRecycleBin(const std::wstring& path, const std::wstring& root);
