#pragma once

#include "engine/FileServices.h"

#include <optional>
#include <string>

// What a run must know of the drive under a folder (a \\?\ path). Thread-safe; what is learnt is kept for the
// process by the volume's unique name, so that another drive given the same letter is learnt anew.
FileSystemTraits TraitsOfVolume(const std::wstring& folderPath);
// Learnt by trying and kept per folder, since NTFS makes single folders case-sensitive. A probe file is
// written only where the folder's entries cannot tell and `probe` allows it; none where nothing could tell.
std::optional<bool> IgnoresCase(const std::wstring& folderPath, ProbeFile probe);
// Not kept: a run asks it once per side. "serial:XXXX-XXXX", as Linux names a FAT or exFAT drive.
std::optional<VolumePlace> VolumePlaceOf(const std::wstring& folderPath);
