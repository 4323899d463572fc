#pragma once

#include "engine/CopyBatch.h"
#include "engine/ExclusionRules.h"
#include "engine/FileList.h"
#include "engine/FileServices.h"
#include "engine/RunMemory.h"
#include "engine/RunOutcome.h"
#include "engine/SyncMode.h"
#include "engine/SyncUserInterface.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <vector>

// What a run keeps across its passes, which the run, the pass that decides and the writer of its target
// all use. It knows none of them.
struct RunShared {
    RunShared(SyncUserInterface& ui, FileServices& fileServices);

    bool stopWanted() const { return stopRequested.load(std::memory_order_relaxed); }
    // Once a run for each link: every file below it would otherwise repeat the line.
    void reportRefusedLink(const std::string& path, char side, std::string folder);
    // Forgets all a previous run learnt.
    void start(SyncMode runMode);

    SyncUserInterface& ui;
    FileServices& fileServices;
    FileList files;
    PassProgress progress;
    RunOutcome outcome;
    CopyBatch batch{fileServices, ui, outcome, progress};
    RunMemory memory;
    SyncMode mode = UpdateBFromA;
    // What the user's rules leave out, on both sides and in every pass.
    ExclusionRules exclusions;
    std::size_t workers = 16;
    bool workersFromTheStart = false;
    // Safe from a signal handler: a store of a lock-free atomic.
    std::atomic<bool> stopRequested{false};
    static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler must be able to set it");
    // The chosen folders, and a target made by the run, held for the length of the run so that no other run
    // writes where this one works.
    std::vector<std::unique_ptr<FolderHold>> lockedFolders;
    // The links of other users met in this run, each reported once.
    std::set<std::string> refusedLinks;
    // The file systems this run found full: a later pass does not write there.
    std::set<FileSystemId> fullFileSystems;
    // The chosen folders on a drive that went away in this run: a later pass does not write there.
    std::set<std::string> goneFolders;
    // Whether this run took a target to ignore case without being told: said once.
    bool caseAssumed = false;
};
