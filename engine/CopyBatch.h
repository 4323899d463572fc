#pragma once

#include "engine/FileServices.h"
#include "engine/RunOutcome.h"
#include "engine/SyncUserInterface.h"
#include "engine/WorkerPool.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

// What staging one copy came to: a copy to publish, a failure to report, or neither (a source that
// vanished or was no longer newer: nothing to do after all).
struct Staging {
    std::optional<StagedCopy> staged;
    std::optional<std::string> failure;
    bool noSpace = false;    // the failure is a full drive or quota
    std::error_code error{}; // a system failure's: it may be the target's drive that went away
};

// Copies that did not fit on their target's drive, or whose drive went away.
struct NotCopied {
    std::size_t files = 0;
    std::uint64_t bytes = 0;

    void add(std::uint64_t size)
    {
        ++files;
        bytes += size;
    }
};

// A copy waiting for its batch to be published.
struct WaitingCopy {
    StagedCopy staged;
    FolderHandle folder; // the target's folder, held open until then
    std::string name;
    std::optional<FileInfo> replaced; // the version compared, when there was one
    std::string absolutePath;         // the target's, when it replaces one
    std::uint64_t sourceSize = 0;     // as the scan saw it
    bool conflict = false;            // both sides changed since the last run: said once it is replaced
};

// The copies of a pass are staged in a hidden folder, made durable together, and only then renamed over
// their targets, so a crash at any moment leaves each target old or new, never half-written, without
// paying a flush per file. Journal lines wait with them, to keep the order of the pass. A batch is
// flushed on a thread of its own while the next one is staged: on a real disk the pass does not wait
// for each flush, and a batch grows for as long as the one before it takes to reach the disk.
class CopyBatch {
public:
    // Counts the failures it reports in `outcome`, and each copy it settles in `progress`.
    CopyBatch(FileServices& files, SyncUserInterface& ui, RunOutcome& outcome, PassProgress& progress);

    // A line that needs no copy to be published first.
    void addLine(JournalLine line);
    // A copy and how its staging went, with the line it earns once published; a failure line takes its
    // folder and side.
    void addCopy(Staging staging, WaitingCopy copy, JournalLine line);
    // The same for a copy still being staged elsewhere; settled, in order, before the batch is published.
    void addCopy(std::future<Staging> staging, WaitingCopy copy, JournalLine line);

    // Whether enough time, data, open folders or copies in the making have gathered to publish now.
    bool isDue() const;
    // Publishes the batch flushed before, once its flush is over, then starts flushing what waits now.
    // Lines and renames keep their order; `helpers`, when given, rename new files side by side.
    void publish(WorkerPool* helpers = nullptr);
    // Flushes and publishes everything, then makes the renames themselves durable: the pass is over.
    void finish(WorkerPool* helpers = nullptr);
    // Drops every waiting copy; only for a pass that is being cut short.
    void abandon() noexcept;
    // The copies that failed for want of space or because their drive went away, which get no line of their
    // own: the pass says it once.
    const NotCopied& notCopied() const { return uncopied; }
    // Whether `error`, met on the target's drive, means that the drive went away (unplugged, share lost):
    // only after an error such a drive gives is it asked, through `folder` on it, whether it still answers.
    // Once gone, it is gone for the rest of the pass.
    bool driveGone(const FolderHandle& folder, const std::error_code& error);
    bool driveGone() const { return targetGone; }
    // Told of each copy once it is in place, with its line.
    void onPublished(std::function<void(const WaitingCopy&, const JournalLine&)> told)
    {
        whenPublished = std::move(told);
    }
    // Starts a new pass's counts: copies published are counted into `summary` from now on.
    void startPass(PassSummary& summary)
    {
        uncopied = {};
        targetGone = false;
        passSummary = &summary;
    }

private:
    // Why a copy could not be made durable or put in place.
    struct Failure {
        std::string reason;
        std::error_code error{}; // none for the program's own refusals
    };
    struct Waiting {
        JournalLine line;
        std::optional<WaitingCopy> copy;
        std::future<Staging> pending;
    };

    bool countedAsNotCopied(const Staging& staging, const WaitingCopy& copy);
    void settled(const WaitingCopy& copy);
    void settle(Waiting& entry, Staging staging);
    void settlePending();
    void startWaiting(const WaitingCopy& copy);
    void publishFlushed(WorkerPool* helpers);
    std::optional<Failure> flushStaged(const std::map<FileSystemId, FolderHandle>& stagings);
    void flushAll();
    std::optional<Failure> publishCopy(const WaitingCopy& copy);
    void write(const Waiting& waiting, const std::optional<Failure>& failureSoFar, bool published);
    void report(const JournalLine& line);

    FileServices& files;
    SyncUserInterface& ui;
    RunOutcome& outcome;
    PassProgress& progress;
    std::vector<Waiting> waiting;
    // The batch whose flush is under way, and how that flush ended: the reason when it failed.
    std::vector<Waiting> flushing;
    std::future<std::optional<Failure>> flushed;
    // The staging folder of each file system written to in this pass.
    std::map<FileSystemId, FolderHandle> unflushed;
    std::uint64_t stagedBytes = 0;
    std::size_t heldFolders = 0;
    std::size_t pending = 0;
    bool renamedSinceFlush = false;
    NotCopied uncopied;
    bool targetGone = false;
    PassSummary* passSummary = nullptr;
    std::function<void(const WaitingCopy&, const JournalLine&)> whenPublished;
    std::chrono::steady_clock::time_point firstStaged;
};
