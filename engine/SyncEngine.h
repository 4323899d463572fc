#pragma once

#include "engine/ExclusionRules.h"
#include "engine/RunOutcome.h"
#include "engine/SyncMode.h"

#include <cstddef>
#include <memory>
#include <string>

class FileList;
class FileServices;
class PairStore;
class RunDriver;
class SyncUserInterface;

// Brings folder B up to date from folder A, A from B, or both, reporting every action in the journal.
class SyncEngine {
public:
    SyncEngine(SyncUserInterface& ui, FileServices& files);
    ~SyncEngine();

    // The one entry point: runs the passes of the mode between the two folders, or says in the outcome
    // why it would not start (a folder not given or not found, or used by another run).
    RunOutcome SyncFolders(SyncMode Mode, const std::string& folderA, const std::string& folderB);

    // Asks the run under way to stop after the file in hand, publishing what is staged. Safe from any
    // thread and from a signal handler. Holds until the run under way, or else the next one, has ended.
    void requestStop() noexcept;

    // How many threads may look targets up and stage copies ahead of the pass (at most 1: none), and
    // whether they start at once rather than once the file system has shown itself slow. The journal and
    // the trees come out the same either way.
    void setWorkers(std::size_t count, bool fromTheStart);

    // Whether a target that is not there is refused like a missing first source, rather than made: a
    // front whose folders were chosen among existing ones would otherwise make one that vanished since (a
    // drive's mount point).
    void setTargetsMustExist(bool mustExist);

    // Leaves out of every pass what `rules` leave out, besides the hidden folders they do not take back.
    void setExclusions(ExclusionRules rules);

    // Keeps a memory of each pair of folders in `store` (nullptr: none, the rules alone decide). Without
    // `recordRuns` the memory is read and never written, as a dry run must.
    void setPairStore(PairStore* store, bool recordRuns);
    // Forgets the pair of these two folders, so that its next run is a first run.
    void forgetPair(const std::string& folderA, const std::string& folderB);

    // The files of the last pass, kept until the next pass starts.
    const FileList& fileList() const;

private:
    const std::unique_ptr<RunDriver> driver;
};
