/*
 * Clears a run's outcome and findings before the next, and reports a refused link once.
 */
#include "engine/RunShared.h"
#include "engine/JournalText.h"

RunShared::RunShared(SyncUserInterface& ui, FileServices& fileServices)
    : ui(ui)
    , fileServices(fileServices)
{
}

void RunShared::reportRefusedLink(const std::string& path, char side, std::string folder)
{
    if (refusedLinks.insert(path).second) {
        batch.addLine({LinkNotFollowedLine(path), std::move(folder), side, true});
    }
}

void RunShared::start(SyncMode runMode)
{
    outcome = {};
    // Room for both passes, so that adding the second leaves references to the first valid.
    outcome.passes.reserve(2);
    mode = runMode;
    refusedLinks.clear();
    fullFileSystems.clear();
    goneFolders.clear();
    caseAssumed = false;
}
