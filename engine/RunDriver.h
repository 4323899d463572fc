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

// What SyncEngine does, with everything a run keeps between its steps.
class RunDriver {
public:
    RunDriver(SyncUserInterface& ui, FileServices& files);

    RunOutcome SyncFolders(SyncMode Mode, const std::string& folderA, const std::string& folderB);
    // One pass: copies every file of Source that is missing or older under Target. Both end in a separator.
    void UpdateFolder(const std::string& Source, const std::string& Target, char SourceLetter, char TargetLetter);
    // The scan's callback: adds the file to the file list.
    bool CollectFile(const std::string& Folder, const TSearchRec& Entry);

    // Safe from a signal handler: a store of a lock-free atomic.
    void requestStop() noexcept { stopRequested.store(true, std::memory_order_relaxed); }

    void setWorkers(std::size_t count, bool fromTheStart);

    const FileList& fileList() const { return files; }

    void setTargetsMustExist(bool mustExist) { targetsMustExist = mustExist; }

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
        std::map<FileSystemId, std::pair<FolderHandle, FolderHandle>> stagings;
        // And those whose staging folder could not be opened, with why.
        std::map<FileSystemId, std::system_error> stagingFailures;
        // Target folders that could not be made or entered, as journal lines name them: what goes below
        // them is not tried file by file.
        std::vector<std::string> unreachable = {};
        // Once the target's drive is full or gone (CopyBatch::driveGone), the rest is only counted.
        bool driveFull = false;
        NotCopied notTried = {};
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
    bool mustExist(char folderLetter) const;
    std::vector<EarlyTargetCheck::Finding> scanSource(const std::string& Source, char sourceLetter,
                                                      const FolderHandle& target);
    void startRun(SyncMode mode);
    void handleFiles(Pass& pass);
    void learnRules(Pass& pass, const FolderHandle& sourceTop, const FolderHandle& targetTop);
    void closePass(Pass& pass, const std::string& source, const FolderHandle& sourceTop);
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
    void checkClock(const Pass& pass);
    bool sampleWasEdited(const Pass& pass, const std::vector<std::size_t>& sample);
    bool ignoresCase(Pass& pass);
    bool learnCase(const Pass& pass, const FolderHandle& folder);
    bool makeFolderFor(Pass& pass, std::size_t index);
    bool makeTargetFolder(Pass& pass);
    bool isUnreachable(const Pass& pass) const;
    void reportDriveFull(Pass& pass);
    void countNotTried(Pass& pass, std::size_t from);
    void reportDriveGone(const Pass& pass, const std::string& source, const FolderHandle& sourceTop);
    void holdCreatedTop(const Pass& pass, bool topWasMissing);
    FolderHandle stagingFor(Pass& pass);
    Staging stage(const FolderHandle& source, int sourceError, const std::string& name, const FolderHandle& staging,
                  const std::optional<FileInfo>& replaced);
    void sayWhereVersionsWent(const Pass& pass);
    void endPass(Pass& pass) noexcept;
    void failCopy(const Pass& pass, std::size_t index, const std::string& reason);
    void failCopy(Pass& pass, std::size_t index, const std::error_code& error);
    void reportRefusedLink(const std::string& path, char side, std::string folder);
    bool stopWanted() const { return stopRequested.load(std::memory_order_relaxed); }

    std::atomic<bool> stopRequested{false};
    static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler must be able to set it");

    SyncUserInterface& ui;
    FileServices& fileServices;
    FileList files;
    PassProgress progress;
    RunOutcome outcome;
    // Set while a scan runs with its targets checked beside it.
    std::optional<EarlyTargetCheck> earlyCheck;
    CopyBatch batch{fileServices, ui, outcome};
    // The chosen folders, held for the length of the run so that no other run writes where this one works.
    std::vector<std::unique_ptr<FolderHold>> lockedFolders;
    // The links of other users met in this run, each reported once.
    std::set<std::string> refusedLinks;
    // The file systems this run found full: a later pass does not write there.
    std::set<FileSystemId> fullFileSystems;
    // The chosen folders on a drive that went away in this run: a later pass does not write there.
    std::set<std::string> goneFolders;
    // Whether this run took a target to ignore case without being told: said once.
    bool caseAssumed = false;
    PairStore* pairStore = nullptr;
    bool recordsRuns = false;
    RunMemory memory;
    SyncMode runMode = UpdateBFromA;
    bool targetsMustExist = false;
    std::size_t workers = 16;
    bool workersFromTheStart = false;
};
