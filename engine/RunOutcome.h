#pragma once

#include <cstddef>
#include <string>

// What a call of SyncFolders came to, for fronts that report it beyond the status line.
struct RunOutcome {
    bool started = false;     // false when the run was refused
    bool interrupted = false; // stopped on request, or an error cut the run short
    std::size_t failures = 0; // folders or files that could not be created or copied
    // Files put in place over an older version; the file services keep each such version (in the trash)
    // when they are set to.
    std::size_t replacements = 0;
    std::string refusal; // why the run did not start, for the front to tell the user
};
