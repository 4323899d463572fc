#include "engine/RunDriver.h"
#include "engine/CopyDecision.h"
#include "engine/JournalText.h"
#include "engine/PairOfFolders.h"
#include "engine/PathText.h"
#include "engine/TargetNames.h"
#include "engine/TimeComparison.h"

#include <system_error>

namespace {

std::string systemMessage(int error)
{
    return std::generic_category().message(error);
}

} // namespace

RunDriver::RunDriver(SyncUserInterface& ui, FileServices& files)
    : shared(ui, files)
    , ui(shared.ui)
    , fileServices(shared.fileServices)
    , files(shared.files)
    , progress(shared.progress)
    , outcome(shared.outcome)
    , batch(shared.batch)
    , memory(shared.memory)
    , lockedFolders(shared.lockedFolders)
{
    batch.onPublished([this](const WaitingCopy& copy, const JournalLine& line) { recordPublished(copy, line); });
}

RunOutcome RunDriver::SyncFolders(SyncMode Mode, const std::string& folderA, const std::string& folderB)
{
    shared.start(Mode);
    for (const char letter : {'A', 'B'}) {
        if ((letter == 'A' ? folderA : folderB).empty()) {
            outcome.refusal = FolderNotChosenText(letter);
            return outcome;
        }
    }
    if (!lockChosenFolders(Mode, folderA, folderB)) {
        return outcome;
    }
    memory.begin(pairStore, recordsRuns);
    const LastRun lastRun = pairStore ? memory.open(PlacesOfPair(fileServices, folderA, folderB)) : LastRun{};
    if (const char emptied = EmptiedFolder(fileServices, Mode, folderA, folderB, lastRun)) {
        memory.end(false, false);
        lockedFolders.clear();
        outcome.emptiedFolder = emptied;
        outcome.refusal = EmptiedFolderText(emptied, lastRun.files(emptied), emptied == 'A' ? folderA : folderB);
        return outcome;
    }
    const std::string A = WithTrailingSeparator(folderA, fileServices.separator());
    const std::string B = WithTrailingSeparator(folderB, fileServices.separator());
    outcome.started = true;
    ui.clearJournal();
    ui.setBusyCursor(true);
    if (!lastRun.problem.empty()) {
        ui.JournalAdd({lastRun.setAsideAt.empty() ? MemoryNotUsedLine(lastRun.problem)
                                                  : MemorySetAsideLine(lastRun.problem, lastRun.setAsideAt),
                       "", 0, false});
    }
    PassEnd end = PassEnd::Finished;
    try {
        if (Mode == UpdateBFromA || Mode == SynchroniseBoth) {
            end = UpdateFolder(A, B, 'A', 'B');
        }
        if (end == PassEnd::Finished && (Mode == UpdateAFromB || Mode == SynchroniseBoth)) {
            end = UpdateFolder(B, A, 'B', 'A');
        }
    } catch (const std::exception& error) {
        outcome.interrupted = true;
        ui.JournalAdd({RunErrorLine(error.what()), "", 0, true});
    }
    if (end != PassEnd::Finished) {
        outcome.interrupted = true;
    }
    if (end == PassEnd::Stopped) {
        ui.JournalAdd({StopRequestedLine(), "", 0, false});
    }
    try {
        // A run stopped for safety, or by a drive gone, leaves the memory as it was: what it saw must not be learnt.
        memory.end(!outcome.clockShifted && shared.goneFolders.empty(), outcome.interrupted);
    } catch (const std::exception& error) {
        ui.JournalAdd({MemoryNotSavedLine(error.what()), "", 0, false});
    }
    lockedFolders.clear();
    shared.stopRequested.store(false, std::memory_order_relaxed);
    ui.setBusyCursor(false);
    ui.ShowStatus(StatusText(Mode, outcome));
    return outcome;
}

void RunDriver::forgetPair(const std::string& folderA, const std::string& folderB)
{
    if (pairStore) {
        pairStore->forget(PlacesOfPair(fileServices, folderA, folderB));
    }
}

// Exclusive on a folder the run writes into, shared on one it only reads: two backups of one folder, or of
// nested folders, can run side by side, but no run reads or writes what another is writing, nor writes
// into or around a folder another run uses.
bool RunDriver::lockChosenFolders(SyncMode mode, const std::string& A, const std::string& B)
{
    lockedFolders.clear();
    struct Side {
        char letter;
        const std::string& path;
        FolderHandle folder;
    };
    Side sides[2] = {{'A', A, nullptr}, {'B', B, nullptr}};
    for (Side& side : sides) {
        try {
            side.folder = fileServices.openFolder(side.path);
        } catch (const LinkNotFollowed&) {
            // Its path goes through a link that may have been pointed anywhere: nothing is done.
            outcome.refusal = LinkNotFollowedLine(side.path);
            return false;
        } catch (const std::system_error&) {
            // Not readable: the pass that reads it says so.
        }
    }
    const bool sameFolder = sides[0].folder && sides[1].folder && sides[0].folder->id == sides[1].folder->id;
    for (const Side& side : sides) {
        const bool exclusive =
            WritesInto(mode, side.letter) || (sameFolder && WritesInto(mode, 'A' + 'B' - side.letter));
        if (!side.folder || (sameFolder && side.letter == 'B')) {
            continue;
        }
        std::unique_ptr<FolderHold> hold;
        try {
            hold = fileServices.holdFolder(side.folder, exclusive);
            outcome.refusal = hold ? "" : FolderInUseText(side.letter, side.path);
        } catch (const std::system_error& error) {
            outcome.refusal = RunNotRegisteredText(error.code().message());
        }
        if (!hold) {
            lockedFolders.clear();
            return false;
        }
        lockedFolders.push_back(std::move(hold));
    }
    return true;
}

PassEnd RunDriver::UpdateFolder(const std::string& Source, const std::string& Target, char SourceLetter,
                                char TargetLetter)
{
    if (shared.goneFolders.contains(Target)) {
        return PassEnd::Finished;
    }
    ui.showJournal();
    files.clear();
    progress = PassProgress{.sourceLetter = SourceLetter, .targetLetter = TargetLetter};
    FolderHandle sourceTop;
    try {
        sourceTop = fileServices.openFolder(Source);
    } catch (const std::system_error&) {
        // The scan reports it; nothing will be copied from it.
    }
    const FolderHandle targetTop = fileServices.openFolder(Target);
    if (targetTop && shared.fullFileSystems.contains(targetTop->id.fileSystem)) {
        return PassEnd::Finished;
    }
    if (targetTop) {
        fileServices.clearStaging(targetTop);
    }
    // Grows only between passes: the batch counts into its last element.
    outcome.passes.push_back({SourceLetter, TargetLetter});
    batch.startPass(outcome.passes.back());
    std::vector<EarlyTargetCheck::Finding> early = scanSource(Source, SourceLetter, targetTop);
    if (stopWanted()) {
        return PassEnd::Stopped;
    }
    memory.startPass(files, Source.size(), SourceLetter);
    progress.total = files.size();
    Pass pass{.sourceLength = Source.size(),
              .target = Target,
              .sourceLetter = SourceLetter,
              .targetLetter = TargetLetter,
              .road = FolderRoad(fileServices, sourceTop, targetTop, Target),
              .early = std::move(early),
              .lookAhead = TargetLookAhead(fileServices, files, shared.workers, shared.workersFromTheStart),
              .writer = TargetWriter(shared, pass.road, Target, SourceLetter, TargetLetter)};
    learnRules(pass, sourceTop, targetTop);
    if (clockShifted(pass)) {
        return PassEnd::ClockShifted;
    }
    try {
        handleFiles(pass);
    } catch (...) {
        pass.writer.abandon();
        throw;
    }
    pass.writer.close(Source, sourceTop);
    return stopWanted() ? PassEnd::Stopped : PassEnd::Finished;
}

// What both drives are like, and which conflicts another pass of the run tells.
void RunDriver::learnRules(Pass& pass, const FolderHandle& sourceTop, const FolderHandle& targetTop)
{
    pass.sourceTraits = sourceTop ? fileServices.traitsOf(sourceTop) : FileSystemTraits{};
    pass.targetTraits = targetTop ? fileServices.traitsOf(targetTop) : FileSystemTraits{};
    // "Synchroniser" meets every file on both sides in its first pass; its second copies the newer targets.
    pass.newerTargetsCopiedLater = shared.mode == SynchroniseBoth && pass.sourceLetter == 'A';
    pass.conflictsToldBefore = shared.mode == SynchroniseBoth && pass.sourceLetter == 'B';
}

// Every file of the pass in order, then what is left to publish; once the target's drive is gone, the rest
// is only counted.
void RunDriver::handleFiles(Pass& pass)
{
    for (std::size_t index = 0; index < progress.total && !stopWanted(); ++index) {
        if (batch.driveGone()) {
            countNotTried(pass, index);
            break;
        }
        handleEntry(pass, index);
        pass.writer.publishIfDue();
        progress.handled = index + 1;
        progress.bytesHandled += files.size(index);
        progress.failures = outcome.failures;
        ui.reportProgress(progress);
    }
    pass.writer.finish();
    // The failures of the last lines published.
    progress.failures = outcome.failures;
    ui.reportProgress(progress);
}

bool RunDriver::CollectFile(const std::string& Folder, const TSearchRec& Entry)
{
    files.append(Folder, Entry.Name, Entry.LastWrite, Entry.SizeInBytes);
    if (earlyCheck) {
        earlyCheck->fileScanned(files);
    }
    progress.found = files.size();
    progress.bytesFound += Entry.SizeInBytes;
    progress.failures = outcome.failures;
    ui.reportProgress(progress);
    return !stopWanted();
}

// A target inside the source is not scanned, or a run would copy the target into itself. With threads
// to spare, the targets are checked beside the scan.
std::vector<EarlyTargetCheck::Finding> RunDriver::scanSource(const std::string& Source, char sourceLetter,
                                                             const FolderHandle& target)
{
    earlyCheck.reset();
    if (target && shared.workers > 1) {
        earlyCheck.emplace(fileServices, target, Source.size());
    }
    const auto skip = target ? std::optional(target->id) : std::nullopt;
    // The folder of a path the scan names, below the source, as journal lines hold it.
    const auto folderOf = [&](const std::string& Path) {
        return std::string(FolderPart(StrTail(Path, Source.size() + 1), fileServices.separator()));
    };
    ScanFolder(
        fileServices, Source, "*.*",
        [this](const std::string& Folder, const TSearchRec& Entry) { return CollectFile(Folder, Entry); }, skip,
        [&](const std::string& Folder, const std::string& reason) {
            batch.addLine(
                {FolderReadFailedLine(Folder, reason), StrTail(Folder, Source.size() + 1), sourceLetter, true});
        },
        [&](const std::string& Path) { shared.reportRefusedLink(Path, sourceLetter, folderOf(Path)); },
        [&](const std::string& Path) {
            batch.addLine({DanglingLinkLine(Path), folderOf(Path), sourceLetter, false});
        });
    std::vector<EarlyTargetCheck::Finding> early;
    if (earlyCheck && !stopWanted()) {
        early = earlyCheck->findings(files);
    }
    earlyCheck.reset();
    return early;
}

void RunDriver::setWorkers(std::size_t count, bool fromTheStart)
{
    shared.workers = count;
    shared.workersFromTheStart = fromTheStart;
}

void RunDriver::enterFolder(Pass& pass, std::size_t index)
{
    pass.folder = StrTail(files.folder(index), pass.sourceLength + 1);
    pass.road.moveTo(pass.folder);
    std::size_t end = index + 1;
    while (end < files.size() && files.folderNumber(end) == files.folderNumber(index)) {
        ++end;
    }
    pass.lookAhead.enterFolder(pass.road.target(), index, end);
    pass.caseTwins.clear();
    if (end - index > 1) {
        std::vector<std::string_view> names;
        names.reserve(end - index);
        for (std::size_t file = index; file < end; ++file) {
            names.push_back(files.name(file));
        }
        for (const std::size_t twin : CaseTwins(names)) {
            pass.caseTwins.insert(index + twin);
        }
    }
}

// Whether the run stops before this pass copies anything: every file of its source the last run knew moved
// in time by the same amount, so a clock or a time zone changed, not the files.
bool RunDriver::clockShifted(const Pass& pass)
{
    const std::optional<ClockShift> shift = memory.sourceShift(files, pass.sourceTraits.keepsLocalTime);
    if (!shift || sampleWasEdited(pass, shift->sample)) {
        return false;
    }
    // About the whole run, which it stops.
    batch.addLine({ClockShiftLine(pass.sourceLetter, shift->files, shift->seconds), "", 0, true});
    outcome.clockShifted = true;
    return true;
}

// Files a build regenerates move together too: where their contents differ from the other side's, they
// are edits, not a clock's doing.
bool RunDriver::sampleWasEdited(const Pass& pass, const std::vector<std::size_t>& sample)
{
    for (const std::size_t index : sample) {
        const std::string folder(files.folder(index));
        const std::string name(files.name(index));
        try {
            const FolderHandle source = fileServices.openFolder(folder);
            const FolderHandle target = fileServices.openFolder(pass.target + folder.substr(pass.sourceLength));
            if (source && target && !fileServices.sameContents(source, name, target, name)) {
                return true;
            }
        } catch (const std::system_error&) {
            // Not told apart: the others may tell.
        }
    }
    return false;
}

// A name the target's drive cannot hold, or holds already for another file but for its case, gets its
// line on every run, before anything is copied.
bool RunDriver::refusesName(Pass& pass, std::size_t index)
{
    if (const std::optional<std::string> problem = NameProblem(files.name(index), pass.targetTraits.names)) {
        failCopy(pass, index, ImpossibleNameReason(pass.targetLetter, *problem));
    } else if (pass.caseTwins.contains(index) && ignoresCase(pass)) {
        failCopy(pass, index, CaseTwinReason());
    } else {
        return false;
    }
    return true;
}

bool RunDriver::ignoresCase(Pass& pass)
{
    if (!pass.targetIgnoresCase) {
        const FolderHandle& folder = pass.road.target() ? pass.road.target() : pass.road.targetTop();
        if (!folder) {
            return false;
        }
        pass.targetIgnoresCase = learnCase(pass, folder);
    }
    return *pass.targetIgnoresCase;
}

// What the pair's memory knows of the target's volume comes first, so that a later run writes no probe file;
// then the file system. Where nothing could tell (a dry run writes no probe), the target is taken to ignore
// case, the safe way: a twin is then not copied over its other.
bool RunDriver::learnCase(const Pass& pass, const FolderHandle& folder)
{
    const FolderHandle& top = pass.road.targetTop();
    const bool onTopsVolume = top && folder->id.fileSystem == top->id.fileSystem;
    if (const std::optional<bool> remembered = onTopsVolume ? memory.ignoresCase(pass.targetLetter) : std::nullopt) {
        return *remembered;
    }
    std::optional<bool> learnt;
    try {
        learnt = fileServices.ignoresCase(folder, ProbeFile::WrittenWhereNeeded);
    } catch (const std::system_error&) {
        // Told by nothing, as where nothing can tell.
    }
    if (!learnt) {
        if (!shared.caseAssumed) {
            shared.caseAssumed = true;
            batch.addLine({CaseAssumedLine(pass.targetLetter), "", pass.targetLetter, false});
        }
        return true;
    }
    if (onTopsVolume) {
        memory.learnCase(pass.targetLetter, *learnt);
    }
    return *learnt;
}

void RunDriver::handleEntry(Pass& pass, std::size_t index)
{
    if (index == 0 || files.folderNumber(index) != files.folderNumber(index - 1)) {
        enterFolder(pass, index);
    }
    // Until this run finds both sides the same, the memory keeps the version they last agreed on.
    memory.keepAgreed(index);
    if (refusesName(pass, index)) {
        return;
    }
    const auto early = index < pass.early.size() ? pass.early[index] : EarlyTargetCheck::Finding::Unknown;
    // A source unchanged since both sides agreed can be in no conflict; a file the memory does not know yet
    // is looked at, to learn it.
    if (early == EarlyTargetCheck::Finding::UpToDate &&
        (memory.knows(index) ? !memory.sourceChanged(files, index, pass.sourceTraits) : !memory.recording())) {
        return;
    }
    if (early == EarlyTargetCheck::Finding::Absent) {
        copyEntry(pass, index, std::nullopt);
        return;
    }
    FileInfo target;
    try {
        target = pass.lookAhead.lookUp(index);
    } catch (const LinkNotFollowed&) {
        shared.reportRefusedLink(pass.road.targetText() + std::string(files.name(index)), pass.targetLetter,
                                 pass.folder);
        return;
    } catch (const std::system_error& error) {
        failCopy(pass, index, error.code());
        return;
    }
    decide(pass, index, target);
}

// The scan's time settles most files; the source is looked at again as it is copied.
void RunDriver::decide(Pass& pass, std::size_t index, const FileInfo& target)
{
    const std::string name(files.name(index));
    CopyDecision decision = DecideCopy(files.lastWrite(index), files.size(index), target,
                                       pass.sourceTraits.keepsLocalTime || pass.targetTraits.keepsLocalTime);
    if (decision.action == CopyDecision::Action::CompareContents) {
        try {
            const bool same =
                pass.road.source() && fileServices.sameContents(pass.road.source(), name, pass.road.target(), name);
            decision.action = same ? CopyDecision::Action::Leave : CopyDecision::Action::Replace;
        } catch (const std::system_error& error) {
            failCopy(pass, index, error.code());
            return;
        }
    }
    switch (decision.action) {
    case CopyDecision::Action::Copy:
        copyEntry(pass, index, std::nullopt);
        return;
    case CopyDecision::Action::Replace:
    case CopyDecision::Action::CompareContents:
        copyEntry(pass, index, target, isConflict(pass, index, target));
        return;
    case CopyDecision::Action::Leave:
        leaveTarget(pass, index, target);
        return;
    case CopyDecision::Action::Refuse:
        failCopy(pass, index, systemMessage(decision.refusal));
        return;
    }
}

// Both sides changed since they last agreed and differ: whichever stays, the other was someone's work too.
bool RunDriver::isConflict(const Pass& pass, std::size_t index, const FileInfo& target)
{
    return memory.bothChanged(files, index, target, pass.sourceTraits, pass.targetTraits) &&
           contentsDiffer(pass, index);
}

bool RunDriver::contentsDiffer(const Pass& pass, std::size_t index)
{
    const std::string name(files.name(index));
    try {
        return !pass.road.source() || !fileServices.sameContents(pass.road.source(), name, pass.road.target(), name);
    } catch (const std::system_error&) {
        // Not told apart: better said once too often than never.
        return true;
    }
}

// A target as new as its source or newer stays. Both sides agree when they hold the same version; when both
// changed since they last agreed and differ, the one not copied was someone's work too.
void RunDriver::leaveTarget(Pass& pass, std::size_t index, const FileInfo& target)
{
    const bool sameStep = !IsStrictlyEarlier(files.lastWrite(index), target.lastWrite);
    if (!memory.bothChanged(files, index, target, pass.sourceTraits, pass.targetTraits)) {
        if (sameStep && target.size == files.size(index)) {
            agree(pass, index, target);
        }
        return;
    }
    if (!contentsDiffer(pass, index)) {
        agree(pass, index, target);
        return;
    }
    if (sameStep ? pass.conflictsToldBefore : pass.newerTargetsCopiedLater) {
        return;
    }
    ++outcome.conflicts;
    const std::string_view name = files.name(index);
    batch.addLine({sameStep ? ConflictSameMomentLine(name) : ConflictNotCopiedLine(name, pass.sourceLetter),
                   pass.folder, pass.targetLetter, false, true});
}

void RunDriver::agree(const Pass& pass, std::size_t index, const FileInfo& target)
{
    if (!memory.recording()) {
        return;
    }
    RememberedFile file;
    file.side(pass.sourceLetter) = SeenSide(files.size(index), files.lastWrite(index));
    file.side(pass.targetLetter) = SeenSide(target.size, target.lastWrite);
    memory.agree(index, pass.folder, files.name(index), file);
}

// A copy in place: both sides now hold the version copied.
void RunDriver::recordPublished(const WaitingCopy& copy, const JournalLine& line)
{
    const RememberedSide copied = SeenSide(copy.staged.size, copy.staged.sourceLastWrite);
    memory.recordCopied(line.folder, copy.name, {copied, copied});
}

void RunDriver::copyEntry(Pass& pass, std::size_t index, const std::optional<FileInfo>& replaced, bool conflict)
{
    const TargetFolder ready = pass.writer.folderFor(pass.folder, files.size(index), pass.targetTraits.names);
    if (ready == TargetFolder::Unusable) {
        return;
    }
    // Only now is the drive known.
    if (ready == TargetFolder::TopJustMade) {
        pass.targetTraits = fileServices.traitsOf(pass.road.targetTop());
        if (refusesName(pass, index)) {
            return;
        }
    }
    pass.writer.copy(pass.folder, {.name = std::string(files.name(index)),
                                   .size = files.size(index),
                                   .replaced = replaced,
                                   .conflict = conflict});
}

// The files a pass did not come to once its target's drive went away, but those it found up to date already.
void RunDriver::countNotTried(Pass& pass, std::size_t from)
{
    for (std::size_t index = from; index < files.size(); ++index) {
        if (index >= pass.early.size() || pass.early[index] != EarlyTargetCheck::Finding::UpToDate) {
            pass.writer.countNotTried(files.size(index));
        }
    }
}

void RunDriver::failCopy(Pass& pass, std::size_t index, const std::string& reason)
{
    pass.writer.refuse(pass.folder, files.name(index), reason);
}

void RunDriver::failCopy(Pass& pass, std::size_t index, const std::error_code& error)
{
    pass.writer.fail(pass.folder, files.name(index), files.size(index), error);
}
