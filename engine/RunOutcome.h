#pragma once

#include <cstddef>

// What a call of SyncFolders came to, for fronts that report it beyond the status line.
struct RunOutcome {
    bool started = false;     // false when a side had no folder
    bool interrupted = false; // stopped on request, or an error cut the run short
    std::size_t failures = 0; // folders or files that could not be created or copied
};
