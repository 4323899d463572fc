#pragma once

#include "engine/FileServices.h"

#include <optional>
#include <string>

// What a run must know of the drive of a folder, each given by the folder's \\?\ path.
FileSystemTraits TraitsOfVolume(const std::wstring& path);
bool IgnoresCase(const std::wstring& folderPath);
std::optional<VolumePlace> VolumePlaceOf(const std::wstring& folderPath);
