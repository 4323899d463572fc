#pragma once

#include "engine/CopyBatch.h"
#include "engine/Dirscan.h"
#include "engine/EarlyTargetCheck.h"
#include "engine/FileList.h"
#include "engine/FileServices.h"
#include "engine/FolderRoad.h"
#include "engine/PairStore.h"
#include "engine/RunMemory.h"
#include "engine/RunOutcome.h"
#include "engine/RunShared.h"
#include "engine/SlownessGauge.h"
#include "engine/SyncMode.h"
#include "engine/SyncUserInterface.h"
#include "engine/TargetLookAhead.h"
#include "engine/TargetWriter.h"
#include "engine/WorkerPool.h"

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

// How a pass ended: a stop asked for, or a clock found moved, ends the run there.
enum class PassEnd { Finished, Stopped, ClockShifted };

// What SyncEngine does, with everything a run keeps between its steps.
class RunDriver {
public:
    RunDriver(SyncUserInterface& ui, FileServices& files);

    RunOutcome SyncFolders(SyncMode Mode, const std::string& folderA, const std::string& folderB);
    // One pass: copies every file of Source that is missing or older under Target. Both end in a separator.
    PassEnd UpdateFolder(const std::string& Source, const std::string& Target, char SourceLetter, char TargetLetter);
    // The scan's callback: adds the file to the file list.
    bool CollectFile(const std::string& Folder, const TSearchRec& Entry);

    // Safe from a signal handler: a store of a lock-free atomic.
    void requestStop() noexcept { shared.stopRequested.store(true, std::memory_order_relaxed); }

    void setWorkers(std::size_t count, bool fromTheStart);

    const FileList& fileList() const { return files; }

    void setPairStore(PairStore* store, bool recordRuns)
    {
        pairStore = store;
        recordsRuns = recordRuns;
    }
    void forgetPair(const std::string& folderA, const std::string& folderB);

private:
    // What a pass needs besides the file list.
    struct Pass {
        std::size_t sourceLength;
        const std::string& target;
        char sourceLetter;
        char targetLetter;
        FolderRoad road;
        // What was found of the targets while the scan went on; shorter than the file list when not all was.
        std::vector<EarlyTargetCheck::Finding> early;
        TargetLookAhead lookAhead;
        TargetWriter writer;
        // The folder in hand, relative to both tops, as journal lines name it.
        std::string folder = {};
        FileSystemTraits sourceTraits = {};
        FileSystemTraits targetTraits = {};
        // Files of the folder in hand whose name another file before them holds but for its case.
        std::set<std::size_t> caseTwins = {};
        // Whether the target's file system ignores case, once it had to be asked.
        std::optional<bool> targetIgnoresCase = {};
        // Conflicts where nothing is copied that another pass of the run tells instead.
        bool newerTargetsCopiedLater = false;
        bool conflictsToldBefore = false;
    };

    bool lockChosenFolders(SyncMode mode, const std::string& A, const std::string& B);
    std::vector<EarlyTargetCheck::Finding> scanSource(const std::string& Source, char sourceLetter,
                                                      const FolderHandle& target);
    void handleFiles(Pass& pass);
    void learnRules(Pass& pass, const FolderHandle& sourceTop, const FolderHandle& targetTop);
    void enterFolder(Pass& pass, std::size_t index);
    void handleEntry(Pass& pass, std::size_t index);
    bool refusesName(Pass& pass, std::size_t index);
    void decide(Pass& pass, std::size_t index, const FileInfo& target);
    bool isConflict(const Pass& pass, std::size_t index, const FileInfo& target);
    bool contentsDiffer(const Pass& pass, std::size_t index);
    void leaveTarget(Pass& pass, std::size_t index, const FileInfo& target);
    void agree(const Pass& pass, std::size_t index, const FileInfo& target);
    void copyEntry(Pass& pass, std::size_t index, const std::optional<FileInfo>& replaced, bool conflict = false);
    void recordPublished(const WaitingCopy& copy, const JournalLine& line);
    bool clockShifted(const Pass& pass);
    bool sampleWasEdited(const Pass& pass, const std::vector<std::size_t>& sample);
    bool ignoresCase(Pass& pass);
    bool learnCase(const Pass& pass, const FolderHandle& folder);
    void countNotTried(Pass& pass, std::size_t from);
    void failCopy(Pass& pass, std::size_t index, const std::string& reason);
    void failCopy(Pass& pass, std::size_t index, const std::error_code& error);

    bool stopWanted() const { return shared.stopWanted(); }

    RunShared shared;
    // The parts of the shared state the run uses, by their names.
    SyncUserInterface& ui;
    FileServices& fileServices;
    FileList& files;
    PassProgress& progress;
    RunOutcome& outcome;
    CopyBatch& batch;
    RunMemory& memory;
    std::vector<std::unique_ptr<FolderHold>>& lockedFolders;
    // Set while a scan runs with its targets checked beside it.
    std::optional<EarlyTargetCheck> earlyCheck;
    PairStore* pairStore = nullptr;
    bool recordsRuns = false;
};
