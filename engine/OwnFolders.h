#pragma once

#include <string_view>

// The folders the program keeps in the folders it works on, which each system's file services make.
inline constexpr std::string_view stagingFolderName = ".dossaro-staging";
inline constexpr std::string_view versionsFolderName = ".dossaro-versions";

// Whether the hidden folder `name` is the program's own or, in a folder that may be the top of a drive
// (`atDriveTop`), the system's trash or records of the volume: no user expects those to be copied.
bool IsOwnFolder(std::string_view name, bool atDriveTop);
