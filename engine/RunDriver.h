#pragma once

#include "engine/ChosenFolder.h"
#include "engine/FileList.h"
#include "engine/FileServices.h"
#include "engine/FolderPass.h"
#include "engine/PairStore.h"
#include "engine/RunMemory.h"
#include "engine/RunOutcome.h"
#include "engine/RunShared.h"
#include "engine/SyncMode.h"
#include "engine/SyncUserInterface.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// What SyncEngine does: runs a mode between two folders (refusals, holds, the pair's memory, the passes in
// their order, the outcome). Each pass is a FolderPass.
class RunDriver {
public:
    RunDriver(SyncUserInterface& ui, FileServices& files);

    RunOutcome SyncFolders(SyncMode Mode, const std::string& folderA, const std::string& folderB);

    // Safe from a signal handler: a store of a lock-free atomic.
    void requestStop() noexcept { shared.stopRequested.store(true, std::memory_order_relaxed); }

    void setWorkers(std::size_t count, bool fromTheStart);

    const FileList& fileList() const { return shared.files; }

    void setTargetsMustExist(bool mustExist) { targetsMustExist = mustExist; }
    void setExclusions(ExclusionRules rules) { shared.exclusions = std::move(rules); }

    void setPairStore(PairStore* store, bool recordRuns)
    {
        pairStore = store;
        recordsRuns = recordRuns;
    }
    void forgetPair(const std::string& folderA, const std::string& folderB);

private:
    bool lockChosenFolders(SyncMode mode, const std::string& A, const std::string& B);
    bool openChosenFolders(SyncMode mode, const std::string& A, const std::string& B);
    bool refusedAsOverlapping();
    bool holdChosenFolders(SyncMode mode);
    bool mustExist(SyncMode mode, char folderLetter) const;
    void releaseChosenFolders();
    void runPasses(SyncMode mode, const std::string& folderA, const std::string& folderB);
    ChosenFolder& chosen(char letter) { return letter == 'A' ? chosenA : chosenB; }
    // One pass: copies every file of Source that is missing or older under Target. Both end in a separator.
    PassEnd UpdateFolder(const std::string& Source, const std::string& Target, char SourceLetter, char TargetLetter);
    void recordPublished(const WaitingCopy& copy, const JournalLine& line);

    RunShared shared;
    // The parts of the shared state the run itself uses.
    SyncUserInterface& ui;
    FileServices& fileServices;
    RunOutcome& outcome;
    RunMemory& memory;
    std::vector<std::unique_ptr<FolderHold>>& lockedFolders;
    // Opened once a run, by lockChosenFolders.
    ChosenFolder chosenA;
    ChosenFolder chosenB;
    PairStore* pairStore = nullptr;
    bool recordsRuns = false;
    bool targetsMustExist = false;
};
