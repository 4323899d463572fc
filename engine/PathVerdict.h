#pragma once

#include "engine/ExclusionRules.h"
#include "engine/FileServices.h"

#include <string>
#include <string_view>

// How a run treats one path below a chosen folder, and which of its folders decided.
struct PathVerdict {
    bool found = false; // false when a name on the way is not there: nothing else is said
    ExclusionVerdict verdict;
    std::string decidedAt; // the path, or the folder on its way, whose own verdict decided ('/' between names)
    bool isFolder = false; // of what `decidedAt` names
    // The rule that took back the last hidden folder on the way, if any: it is why what is below is copied.
    const ExclusionRule* hiddenTakenBack = nullptr;
};

// Walks `relative` ('/' between names) down from the chosen folder `top` as a scan would, each name's verdict
// taken as the scan takes it: hidden marks and folders from the listings, a folder left out ending the walk.
PathVerdict VerdictOfPath(FileServices& files, const FolderHandle& top, std::string_view relative,
                          const ExclusionRules& rules, bool ignoreCase);
