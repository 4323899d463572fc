#pragma once

#include "engine/Dirscan.h"
#include "engine/ExclusionRules.h"
#include "engine/SyncMode.h"
#include "engine/SyncUserInterface.h"

#include <atomic>
#include <string>
#include <vector>

// Walks `folder` as a run's scan does with `rules`, and tells `onLeftOut` of each entry they leave out: not of
// the hidden folders, which are left out whatever the rules. Gives up as soon as `stop` is set. For a thread of
// its own: on a large tree it takes as long as a scan.
void WalkLeftOut(const std::string& folder, const ExclusionRules& rules, const std::atomic<bool>& stop,
                 const TLeftOutEvent& onLeftOut);

// A run's sources, as its mode reads them.
struct LeftOutRun {
    SyncMode mode = UpdateBFromA;
    std::string folderA;
    std::string folderB;
    ExclusionRules rules;
};

// A journal line for each folder and file the rules leave out of the run's sources, with the rule that does,
// in the order a run would meet them.
std::vector<JournalLine> ExcludedLines(const LeftOutRun& run, const std::atomic<bool>& stop);
