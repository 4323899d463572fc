#pragma once

#include "engine/SyncEngine.h"

#include <memory>
#include <string>

class FileServices;
class JournalArchive;
class PairStore;
class SyncUserInterface;

// What a front asks of its run besides its mode and folders.
struct RunOptions {
    // Works out what the run would do and writes nothing: no kept journal, the pair's memory only read.
    bool dryRun = false;
    bool keepReplacedVersions = true;
    // The folders were chosen among existing ones: one gone since is refused rather than made.
    bool targetsMustExist = false;
};

// One run as the fronts make it: the system's file services (writing nothing for a dry run), the run's
// journal kept beside the front's (not for a dry run) and the engine over them, with the memory of pairs
// in `store` (nullptr: none). One per run: a stop asked for as a run ends cannot stop the next one, the
// run's journal file is closed when it ends, and a trash emptied or removed meanwhile is found afresh.
class RunAssembly {
public:
    RunAssembly(SyncUserInterface& front, const RunOptions& options, PairStore* store);
    RunAssembly(const RunAssembly&) = delete;
    RunAssembly& operator=(const RunAssembly&) = delete;
    ~RunAssembly();

    SyncEngine& engine() { return syncEngine; }

private:
    const std::unique_ptr<FileServices> files;
    const std::unique_ptr<JournalArchive> archive;
    SyncEngine syncEngine;
};

// Forgets the pair of these two folders in `store`, so that its next run is a first run. Throws what the
// store throws.
void ForgetPair(PairStore& store, const std::string& folderA, const std::string& folderB);
