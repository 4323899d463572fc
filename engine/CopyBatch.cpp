#include "engine/CopyBatch.h"
#include "engine/JournalText.h"

#include <algorithm>
#include <iterator>
#include <system_error>

namespace {

// A flush costs about as much whether it carries one file or hundreds: gather a second's or a few
// hundred megabytes' worth.
constexpr auto maximumWait = std::chrono::seconds(1);
constexpr std::uint64_t maximumBytes = std::uint64_t{256} << 20;
// Each waiting copy keeps its target folder open; stay well inside the usual limit of open files.
constexpr std::size_t maximumFolders = 256;
// Copies staged by other threads: enough to keep a slow file system busy.
constexpr std::size_t maximumPending = 128;

// What a drive unplugged, a share lost or a file system whose program ended answers; a bad sector of a source
// answers EIO too, so the drive is asked before the error is taken for its going.
bool mayMeanDriveGone(const std::error_code& error)
{
    return error == std::errc::not_connected || error == std::errc::connection_aborted ||
           error == std::errc::no_such_device || error == std::errc::io_error;
}

} // namespace

CopyBatch::CopyBatch(FileServices& files, SyncUserInterface& ui, RunOutcome& outcome, PassProgress& progress)
    : files(files)
    , ui(ui)
    , outcome(outcome)
    , progress(progress)
{
}

void CopyBatch::addLine(JournalLine line)
{
    if (waiting.empty() && flushing.empty()) {
        report(line);
        return;
    }
    waiting.push_back({std::move(line), std::nullopt, {}});
}

void CopyBatch::addCopy(Staging staging, WaitingCopy copy, JournalLine line)
{
    if (!staging.staged && !staging.failure) {
        return;
    }
    if (staging.failure) {
        settled(copy);
    }
    if (countedAsNotCopied(staging, copy)) {
        return;
    }
    if (staging.failure) {
        line.text = CopyFailedLine(line.folder + copy.name, line.side, *staging.failure);
        line.isFailure = true;
        addLine(std::move(line));
        return;
    }
    startWaiting(copy);
    waiting.push_back({std::move(line), std::move(copy), {}});
    settle(waiting.back(), std::move(staging));
}

void CopyBatch::addCopy(std::future<Staging> staging, WaitingCopy copy, JournalLine line)
{
    startWaiting(copy);
    ++pending;
    waiting.push_back({std::move(line), std::move(copy), std::move(staging)});
}

void CopyBatch::startWaiting(const WaitingCopy& copy)
{
    if (waiting.empty()) {
        firstStaged = std::chrono::steady_clock::now();
    }
    const auto last = std::find_if(waiting.rbegin(), waiting.rend(), [](const Waiting& entry) { return entry.copy; });
    if (last == waiting.rend() || last->copy->folder != copy.folder) {
        ++heldFolders;
    }
}

bool CopyBatch::driveGone(const FolderHandle& folder, const std::error_code& error)
{
    if (!targetGone && folder && mayMeanDriveGone(error)) {
        targetGone = files.freeSpace(folder).driveGone;
    }
    return targetGone;
}

bool CopyBatch::countedAsNotCopied(const Staging& staging, const WaitingCopy& copy)
{
    if (staging.noSpace || (staging.failure && driveGone(copy.folder, staging.error))) {
        uncopied.add(copy.sourceSize);
        return true;
    }
    return false;
}

// A copy staged becomes one to publish; one that failed becomes its line; one with nothing to do, nothing.
void CopyBatch::settle(Waiting& entry, Staging staging)
{
    if (staging.staged) {
        entry.copy->staged = std::move(*staging.staged);
        stagedBytes += entry.copy->staged.size;
        unflushed.try_emplace(entry.copy->staged.staging->id.fileSystem, entry.copy->staged.staging);
        return;
    }
    if (staging.failure) {
        settled(*entry.copy);
    }
    if (countedAsNotCopied(staging, *entry.copy)) {
        staging.failure.reset();
    }
    entry.line.text =
        staging.failure ? CopyFailedLine(entry.line.folder + entry.copy->name, entry.line.side, *staging.failure) : "";
    entry.line.isFailure = staging.failure.has_value();
    entry.copy.reset();
}

void CopyBatch::settlePending()
{
    for (Waiting& entry : waiting) {
        if (entry.pending.valid()) {
            settle(entry, entry.pending.get());
        }
    }
    pending = 0;
}

// While the flush before is under way, only what must stay bounded makes a batch due.
bool CopyBatch::isDue() const
{
    const bool flushUnderWay =
        flushed.valid() && flushed.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
    return !waiting.empty() &&
           (stagedBytes >= maximumBytes || heldFolders >= maximumFolders || pending >= maximumPending ||
            (!flushUnderWay && std::chrono::steady_clock::now() - firstStaged >= maximumWait));
}

void CopyBatch::publish(WorkerPool* helpers)
{
    settlePending();
    publishFlushed(helpers);
    if (waiting.empty()) {
        return;
    }
    flushing.swap(waiting);
    stagedBytes = 0;
    heldFolders = 0;
    // This flush also makes the renames just made durable.
    renamedSinceFlush = false;
    flushed = std::async(std::launch::async, [this, stagings = unflushed] { return flushStaged(stagings); });
}

void CopyBatch::publishFlushed(WorkerPool* helpers)
{
    if (!flushed.valid()) {
        return;
    }
    const std::optional<Failure> flushFailure = flushed.get();
    std::vector<Waiting> batch;
    batch.swap(flushing);
    // On a slow file system the renames of new files overlap; each line still waits for its own rename,
    // in order. Replacements stay one at a time, as keeping their old versions does.
    std::vector<std::future<std::optional<Failure>>> renames(batch.size());
    for (std::size_t index = 0; helpers && !flushFailure && index < batch.size(); ++index) {
        if (batch[index].copy && !batch[index].copy->replaced) {
            renames[index] = helpers->submit([this, &copy = *batch[index].copy] { return publishCopy(copy); });
        }
    }
    try {
        for (std::size_t index = 0; index < batch.size(); ++index) {
            write(batch[index], renames[index].valid() ? renames[index].get() : flushFailure, renames[index].valid());
        }
    } catch (...) {
        // The renames still under way use the batch: it must outlive them.
        for (auto& rename : renames) {
            if (rename.valid()) {
                rename.wait();
            }
        }
        throw;
    }
}

void CopyBatch::finish(WorkerPool* helpers)
{
    publish(helpers);
    publishFlushed(helpers);
    if (renamedSinceFlush) {
        // Failing here leaves every target complete, old or new, but the run cannot say which survives.
        flushAll();
    }
    unflushed.clear();
}

void CopyBatch::abandon() noexcept
{
    if (flushed.valid()) {
        flushed.wait();
        flushed = {};
    }
    std::move(flushing.begin(), flushing.end(), std::back_inserter(waiting));
    flushing.clear();
    for (Waiting& entry : waiting) {
        try {
            if (entry.pending.valid()) {
                settle(entry, entry.pending.get());
            }
        } catch (...) {
            continue; // nothing was staged, or nothing can be done about it now
        }
        if (entry.copy) {
            files.discard(entry.copy->staged);
        }
    }
    waiting.clear();
    unflushed.clear();
    stagedBytes = 0;
    heldFolders = 0;
    pending = 0;
}

// Why the staged data could not be made durable, when it could not. Runs on a thread of its own.
std::optional<CopyBatch::Failure> CopyBatch::flushStaged(const std::map<FileSystemId, FolderHandle>& stagings)
{
    try {
        for (const auto& [fileSystem, staging] : stagings) {
            files.flush(staging);
        }
    } catch (const std::system_error& error) {
        return Failure{error.code().message(), error.code()};
    }
    return std::nullopt;
}

void CopyBatch::flushAll()
{
    for (const auto& [fileSystem, staging] : unflushed) {
        try {
            files.flush(staging);
        } catch (const std::system_error& error) {
            // The renames are made: whether they outlive a drive that went away, only the drive can tell.
            if (!driveGone(staging, error.code())) {
                throw;
            }
        }
    }
    renamedSinceFlush = false;
}

// Why the copy could not be put in place, when it could not.
std::optional<CopyBatch::Failure> CopyBatch::publishCopy(const WaitingCopy& copy)
{
    try {
        files.publish(copy.staged, copy.folder, copy.name, copy.replaced, copy.absolutePath);
    } catch (const CopyRefused& refusal) {
        return Failure{RefusalReason(refusal)};
    } catch (const std::system_error& error) {
        return Failure{error.code().message(), error.code()};
    }
    return std::nullopt;
}

// `failure` is the flush's, or the rename's when `published` says it was already tried.
void CopyBatch::write(const Waiting& entry, const std::optional<Failure>& failureSoFar, bool published)
{
    if (!entry.copy) {
        if (!entry.line.text.empty()) {
            report(entry.line);
        }
        return;
    }
    const WaitingCopy& copy = *entry.copy;
    const std::optional<Failure> failure = failureSoFar || published ? failureSoFar : publishCopy(copy);
    settled(copy);
    if (failure) {
        files.discard(copy.staged);
        if (driveGone(copy.folder, failure->error)) {
            uncopied.add(copy.sourceSize);
            return;
        }
        report({CopyFailedLine(entry.line.folder + copy.name, entry.line.side, failure->reason), entry.line.folder,
                entry.line.side, true});
    } else {
        renamedSinceFlush = true;
        if (passSummary) {
            ++(copy.replaced ? passSummary->newerFiles : passSummary->newFiles);
            passSummary->bytes += copy.staged.size;
        }
        report(entry.line);
        if (copy.conflict) {
            ++outcome.conflicts;
            report({ConflictLine(entry.line.folder + copy.name, entry.line.side,
                                 files.writesNothing() ? Tense::Ahead : Tense::Done),
                    entry.line.folder, entry.line.side, false, true});
        }
        if (whenPublished) {
            whenPublished(copy, entry.line);
        }
    }
}

// Counted on the run's thread, as copies are settled in the pass's order.
void CopyBatch::settled(const WaitingCopy& copy)
{
    ++progress.copiesSettled;
    progress.bytesSettled += copy.sourceSize;
}

void CopyBatch::report(const JournalLine& line)
{
    if (line.isFailure) {
        ++outcome.failures;
    }
    ui.JournalAdd(line);
}
