/*
 * Hands every call straight to a run driver that is built with the engine and owned by it for its
 * whole life; the engine keeps no other state.
 */
#include "engine/SyncEngine.h"
#include "engine/RunDriver.h"

SyncEngine::SyncEngine(SyncUserInterface& ui, FileServices& files)
    : driver(std::make_unique<RunDriver>(ui, files))
{
}

// Defined here, where RunDriver.h is included: the header only declares RunDriver, and the
// unique_ptr needs the complete type to delete it.
SyncEngine::~SyncEngine() = default;

RunOutcome SyncEngine::SyncFolders(SyncMode Mode, const std::string& folderA, const std::string& folderB)
{
    return driver->SyncFolders(Mode, folderA, folderB);
}

void SyncEngine::requestStop() noexcept
{
    driver->requestStop();
}

void SyncEngine::setWorkers(std::size_t count, bool fromTheStart)
{
    driver->setWorkers(count, fromTheStart);
}

const FileList& SyncEngine::fileList() const
{
    return driver->fileList();
}

void SyncEngine::setTargetsMustExist(bool mustExist)
{
    driver->setTargetsMustExist(mustExist);
}

void SyncEngine::setExclusions(ExclusionRules rules)
{
    driver->setExclusions(std::move(rules));
}

void SyncEngine::setPairStore(PairStore* store, bool recordRuns)
{
    driver->setPairStore(store, recordRuns);
}

void SyncEngine::forgetPair(const std::string& folderA, const std::string& folderB)
{
    driver->forgetPair(folderA, folderB);
}
