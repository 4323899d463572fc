#pragma once

#include "engine/CopyBatch.h"
#include "engine/Dirscan.h"
#include "engine/EarlyTargetCheck.h"
#include "engine/FileList.h"
#include "engine/FileServices.h"
#include "engine/FolderRoad.h"
#include "engine/RunOutcome.h"
#include "engine/SlownessGauge.h"
#include "engine/SyncMode.h"
#include "engine/SyncUserInterface.h"
#include "engine/TargetLookAhead.h"
#include "engine/WorkerPool.h"

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

// Brings folder B up to date from folder A, A from B, or both, reporting every action in the journal.
class SyncEngine {
public:
    SyncEngine(SyncUserInterface& ui, FileServices& files);

    // The one entry point: runs the passes of the mode between the two folders, or says in the outcome
    // why it would not start (a folder not given, or used by another run).
    RunOutcome SyncFolders(SyncMode Mode, const std::string& folderA, const std::string& folderB);
    // One pass: copies every file of Source that is missing or older under Target. Both end in '/'.
    void UpdateFolder(const std::string& Source, const std::string& Target, char SourceLetter, char TargetLetter);
    // The scan's callback: adds the file to the file list.
    bool CollectFile(const std::string& Folder, const TSearchRec& Entry);

    // Asks the run under way to stop after the file in hand, publishing what is staged. Safe from any
    // thread and from a signal handler. Holds until the run under way, or else the next one, has ended.
    void requestStop() noexcept { stopRequested.store(true, std::memory_order_relaxed); }

    // How many threads may look targets up and stage copies ahead of the pass (at most 1: none), and
    // whether they start at once rather than once the file system has shown itself slow. The journal and
    // the trees come out the same either way.
    void setWorkers(std::size_t count, bool fromTheStart);

    // The files of the last pass, kept until the next pass starts.
    const FileList& fileList() const { return files; }

private:
    // What a pass needs besides the file list.
    struct Pass {
        std::size_t sourceLength;
        const std::string& target;
        std::string absoluteTarget; // for where replaced versions are kept
        char sourceLetter;
        char targetLetter;
        FolderRoad road;
        // What was found of the targets while the scan went on; shorter than the file list when not all was.
        std::vector<EarlyTargetCheck::Finding> early;
        TargetLookAhead lookAhead;
        // Stages copies on several threads once the file system has shown itself slow.
        std::optional<WorkerPool> copiers;
        SlownessGauge copySlowness;
        // For each file system written to: the folder holding its staging folder, and that folder.
        std::map<dev_t, std::pair<FolderHandle, FolderHandle>> stagings;
        // And those whose staging folder could not be opened, with why.
        std::map<dev_t, std::system_error> stagingFailures;
        // The folder in hand, relative to both tops, as journal lines name it.
        std::string folder;
    };

    bool lockChosenFolders(SyncMode mode, const std::string& A, const std::string& B);
    std::vector<EarlyTargetCheck::Finding> scanSource(const std::string& Source, char sourceLetter,
                                                      const FolderHandle& target);
    void enterFolder(Pass& pass, std::size_t index);
    void handleEntry(Pass& pass, std::size_t index);
    void copyEntry(Pass& pass, std::size_t index, const std::optional<FileInfo>& replaced);
    bool makeTargetFolder(Pass& pass);
    void holdCreatedTop(const Pass& pass, bool topWasMissing);
    FolderHandle stagingFor(Pass& pass);
    Staging stage(const FolderHandle& source, int sourceError, const std::string& name, const FolderHandle& staging,
                  const std::optional<FileInfo>& replaced);
    void endPass(Pass& pass) noexcept;
    void failCopy(const Pass& pass, std::size_t index, const std::string& reason);
    void reportRefusedLink(const std::string& path, char side, std::string folder);
    bool stopWanted() const { return stopRequested.load(std::memory_order_relaxed); }

    std::atomic<bool> stopRequested{false};
    static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler must be able to set it");

    SyncUserInterface& ui;
    FileServices& fileServices;
    FileList files;
    // The size of each file of the list as the scan found it, for the progress.
    std::vector<std::uint32_t> sizes;
    PassProgress progress;
    RunOutcome outcome;
    // Set while a scan runs with its targets checked beside it.
    std::optional<EarlyTargetCheck> earlyCheck;
    CopyBatch batch{fileServices, ui, outcome};
    // The chosen folders, held for the length of the run so that no other run writes where this one works.
    std::vector<std::unique_ptr<FolderHold>> lockedFolders;
    // The links of other users met in this run, each reported once.
    std::set<std::string> refusedLinks;
    std::size_t workers = 16;
    bool workersFromTheStart = false;
};
