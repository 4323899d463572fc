#pragma once

#include <string>

// The root of the volume holding `path` (a \\?\ path), with its trailing `\`: the drive ("\\?\C:\"), the folder
// a volume is mounted in, or the share ("\\?\UNC\server\share\"). Throws std::system_error.
std::wstring VolumeRootOf(const std::wstring& path);

// A name for the volume at `root` that no other volume has ("\\?\Volume{…}\"); empty where Windows gives none
// (shares, and drives Wine maps to folders).
std::wstring UniqueVolumeName(const std::wstring& root);
