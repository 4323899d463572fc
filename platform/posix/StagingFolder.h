#pragma once

#include "engine/OwnFolders.h"

// The hidden folder at the top of each file system below a target where runs stage their copies. Entries
// are named by StagingName, unique to the run that made them, and one is removed only when no live run can
// own it: locks alone cannot tell, as two computers, or two mounts of one share, do not see each other's.
// A run holds a shared lock on the folder it uses, so that another run of this mount removes it only while
// no run uses it, and only when it is empty.
namespace StagingFolder {

inline constexpr const char* name = stagingFolderName.data();

// The staging folder of the folder `topFd`, made if needed and emptied of what ended runs left, held by this
// run until the descriptor returned closes. Waits a few seconds at most for another run that removes it.
int open(int topFd);
// Removes from the staging folder of `topFd` what ended runs left, then the folder if it is empty and no run
// uses it.
void removeLeftovers(int topFd) noexcept;
// Removes the staging folder `stagingFd` of `topFd` once this run is done with it, if it is empty and no other
// run uses it.
void remove(int topFd, int stagingFd) noexcept;

} // namespace StagingFolder
