#pragma once

// The hidden folder at the top of each file system below a target where a run stages its copies. A run
// holds a shared lock on the one it uses, and what is in one is removed only under an exclusive lock: two
// runs that meet in one (a target on its own file system below another run's target) never remove each
// other's copies, and a killed run's are removed by the next run that finds the folder unused.
namespace StagingFolder {

inline constexpr const char* name = ".dossaro-staging";

// The staging folder of the folder `topFd`, made if needed, emptied of what a killed run left when no
// other run uses it, and held by this run until the descriptor returned closes.
int open(int topFd);
// Removes the staging folder of `topFd` and what it holds, unless a run uses it.
void removeLeftovers(int topFd) noexcept;
// Removes the staging folder `stagingFd` of `topFd` once this run is done with it, unless another run
// uses it too.
void remove(int topFd, int stagingFd) noexcept;

} // namespace StagingFolder
