#pragma once

#include "engine/FileServices.h"
#include "platform/windows/WindowsFolder.h"

// The hidden folder `.dossaro-staging` at the top of a target where runs stage their copies, named by
// StagingName. Runs that write into one folder are kept apart by their holds, so no lock guards it here;
// it is removed through its own handle, and only while it is empty.
namespace WindowsStaging {

// The staging folder of `top`, made hidden if needed and emptied of what ended runs left.
FolderHandle open(const WindowsFolder& top);
// Removes from the staging folder of `top` what ended runs left, then the folder if it is empty.
void removeLeftovers(const WindowsFolder& top) noexcept;
// Removes the staging folder once this run is done with it, if it is empty.
void remove(const WindowsFolder& staging) noexcept;

} // namespace WindowsStaging
