#include "engine/RunDriver.h"
#include "engine/CopyDecision.h"
#include "engine/JournalText.h"
#include "engine/PairOfFolders.h"
#include "engine/PathText.h"
#include "engine/TargetNames.h"
#include "engine/TimeComparison.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>

namespace {

// Copying a small file on a local disk takes tens of microseconds; on a share, many milliseconds.
constexpr std::uint64_t smallCopy = std::uint64_t{1} << 20;
constexpr auto slowCopy = std::chrono::milliseconds(2);

// Unwinds a pass whose run was asked to stop, once what it staged is published.
struct StopRequested {};
// Unwinds a run that found a whole side moved in time, before its pass copies anything.
struct ClockShifted {};

std::string systemMessage(int error)
{
    return std::generic_category().message(error);
}

bool isNoSpace(const std::error_code& error)
{
#ifdef EDQUOT
    if (error.value() == EDQUOT) {
        return true;
    }
#endif
    return error == std::errc::no_space_on_device;
}

} // namespace

RunDriver::RunDriver(SyncUserInterface& ui, FileServices& files)
    : ui(ui)
    , fileServices(files)
{
    batch.onPublished([this](const WaitingCopy& copy, const JournalLine& line) { recordPublished(copy, line); });
}

RunOutcome RunDriver::SyncFolders(SyncMode Mode, const std::string& folderA, const std::string& folderB)
{
    startRun(Mode);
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
    try {
        if (Mode == UpdateBFromA || Mode == SynchroniseBoth) {
            UpdateFolder(A, B, 'A', 'B');
        }
        if (Mode == UpdateAFromB || Mode == SynchroniseBoth) {
            UpdateFolder(B, A, 'B', 'A');
        }
    } catch (const StopRequested&) {
        outcome.interrupted = true;
        ui.JournalAdd({StopRequestedLine(), "", 0, false});
    } catch (const ClockShifted&) {
        outcome.interrupted = true;
    } catch (const std::exception& error) {
        outcome.interrupted = true;
        ui.JournalAdd({RunErrorLine(error.what()), "", 0, true});
    }
    try {
        // A run stopped for safety, or by a drive gone, leaves the memory as it was: what it saw must not be learnt.
        memory.end(!outcome.clockShifted && goneFolders.empty(), outcome.interrupted);
    } catch (const std::exception& error) {
        ui.JournalAdd({MemoryNotSavedLine(error.what()), "", 0, false});
    }
    lockedFolders.clear();
    stopRequested.store(false, std::memory_order_relaxed);
    ui.setBusyCursor(false);
    ui.ShowStatus(StatusText(Mode, outcome));
    return outcome;
}

// Forgets all a previous run of this driver learnt.
void RunDriver::startRun(SyncMode mode)
{
    outcome = {};
    outcome.passes.reserve(2);
    runMode = mode;
    refusedLinks.clear();
    fullFileSystems.clear();
    goneFolders.clear();
    caseAssumed = false;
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
        bool missing = false;
        try {
            side.folder = fileServices.openFolder(side.path);
            missing = !side.folder;
        } catch (const LinkNotFollowed&) {
            // Its path goes through a link that may have been pointed anywhere: nothing is done.
            outcome.refusal = LinkNotFollowedLine(side.path);
            return false;
        } catch (const std::system_error& error) {
            // Not readable: the pass that reads it says so.
            missing = error.code() == std::errc::not_a_directory;
        }
        if (missing && mustExist(side.letter)) {
            outcome.missingFolder = side.letter;
            outcome.refusal = MissingFolderText(side.letter, side.path);
            return false;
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

// A first source that leads nowhere is more likely a typing error than an empty tree: nothing is done.
bool RunDriver::mustExist(char folderLetter) const
{
    return folderLetter == (runMode == UpdateAFromB ? 'B' : 'A') || targetsMustExist;
}

void RunDriver::UpdateFolder(const std::string& Source, const std::string& Target, char SourceLetter, char TargetLetter)
{
    if (goneFolders.contains(Target)) {
        return;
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
    if (targetTop && fullFileSystems.contains(targetTop->id.fileSystem)) {
        return;
    }
    if (targetTop) {
        fileServices.clearStaging(targetTop);
    }
    // Grows only between passes: the batch counts into its last element.
    outcome.passes.push_back({SourceLetter, TargetLetter});
    batch.startPass(outcome.passes.back());
    std::vector<EarlyTargetCheck::Finding> early = scanSource(Source, SourceLetter, targetTop);
    if (stopWanted()) {
        throw StopRequested();
    }
    memory.startPass(files, Source.size(), SourceLetter);
    progress.total = files.size();
    Pass pass{Source.size(),
              Target,
              fileServices.absolutePath(Target),
              SourceLetter,
              TargetLetter,
              FolderRoad(fileServices, sourceTop, targetTop, Target),
              std::move(early),
              TargetLookAhead(fileServices, files, workers, workersFromTheStart),
              {},
              SlownessGauge(slowCopy),
              {},
              {}};
    learnRules(pass, sourceTop, targetTop);
    checkClock(pass);
    if (workersFromTheStart && workers > 1) {
        pass.copiers.emplace(workers);
    }
    try {
        handleFiles(pass);
    } catch (...) {
        batch.abandon();
        sayWhereVersionsWent(pass);
        endPass(pass);
        throw;
    }
    closePass(pass, Source, sourceTop);
    if (stopWanted()) {
        throw StopRequested();
    }
}

// What both drives are like, and which conflicts another pass of the run tells.
void RunDriver::learnRules(Pass& pass, const FolderHandle& sourceTop, const FolderHandle& targetTop)
{
    pass.sourceTraits = sourceTop ? fileServices.traitsOf(sourceTop) : FileSystemTraits{};
    pass.targetTraits = targetTop ? fileServices.traitsOf(targetTop) : FileSystemTraits{};
    // "Synchroniser" meets every file on both sides in its first pass; its second copies the newer targets.
    pass.newerTargetsCopiedLater = runMode == SynchroniseBoth && pass.sourceLetter == 'A';
    pass.conflictsToldBefore = runMode == SynchroniseBoth && pass.sourceLetter == 'B';
}

// Once every file is handled: what the pass has to say of its target's drive.
void RunDriver::closePass(Pass& pass, const std::string& source, const FolderHandle& sourceTop)
{
    sayWhereVersionsWent(pass);
    endPass(pass);
    if (const FolderHandle& top = pass.road.targetTop()) {
        outcome.passes.back().freeSpace = fileServices.freeSpace(top);
    }
    if (batch.driveGone()) {
        reportDriveGone(pass, source, sourceTop);
    } else if (pass.driveFull || batch.notCopied().files > 0) {
        reportDriveFull(pass);
    }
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
        if (batch.isDue()) {
            batch.publish(pass.copiers ? &*pass.copiers : nullptr);
        }
        progress.handled = index + 1;
        progress.bytesHandled += files.size(index);
        progress.failures = outcome.failures;
        ui.reportProgress(progress);
    }
    batch.finish(pass.copiers ? &*pass.copiers : nullptr);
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
    if (target && workers > 1) {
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
        [&](const std::string& Path) { reportRefusedLink(Path, sourceLetter, folderOf(Path)); },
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
    workers = count;
    workersFromTheStart = fromTheStart;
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

// Stops the run before this pass copies anything when every file of its source the last run knew moved
// in time by the same amount: a clock or a time zone changed, not the files.
void RunDriver::checkClock(const Pass& pass)
{
    const std::optional<ClockShift> shift = memory.sourceShift(files, pass.sourceTraits.keepsLocalTime);
    if (shift && !sampleWasEdited(pass, shift->sample)) {
        // About the whole run, which it stops.
        batch.addLine({ClockShiftLine(pass.sourceLetter, shift->files, shift->seconds), "", 0, true});
        outcome.clockShifted = true;
        throw ClockShifted();
    }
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
        if (!caseAssumed) {
            caseAssumed = true;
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
        reportRefusedLink(pass.road.targetText() + std::string(files.name(index)), pass.targetLetter, pass.folder);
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
    // Copies staged on other threads tell of a full drive only once they are settled.
    if (pass.driveFull || batch.notCopied().files > 0) {
        pass.notTried.add(files.size(index));
        return;
    }
    if (!pass.road.target() && !makeFolderFor(pass, index)) {
        return;
    }
    const std::string name(files.name(index));
    FolderHandle staging;
    try {
        staging = stagingFor(pass);
    } catch (const std::system_error& error) {
        if (isNoSpace(error.code())) {
            pass.driveFull = true;
            pass.notTried.add(files.size(index));
            return;
        }
        failCopy(pass, index, error.code());
        return;
    }
    WaitingCopy copy{{},
                     pass.road.target(),
                     name,
                     replaced,
                     replaced ? pass.absoluteTarget + pass.folder + name : "",
                     files.size(index),
                     conflict};
    JournalLine line{replaced ? FileUpdatedLine(name, pass.targetLetter, pass.sourceLetter)
                              : FileCopiedLine(name, pass.targetLetter),
                     pass.folder, pass.targetLetter};
    auto work = [this, source = pass.road.source(), sourceError = pass.road.sourceError(), name, staging, replaced] {
        return stage(source, sourceError, name, staging, replaced);
    };
    if (pass.copiers) {
        batch.addCopy(pass.copiers->submit(std::move(work)), std::move(copy), std::move(line));
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    Staging outcome = work();
    // Small files that take this long go through many slow round trips: overlap them from now on.
    if (workers > 1 && outcome.staged && outcome.staged->size < smallCopy &&
        pass.copySlowness.isSlowAfter(std::chrono::steady_clock::now() - start)) {
        pass.copiers.emplace(workers);
    }
    batch.addCopy(std::move(outcome), std::move(copy), std::move(line));
}

// The target folder of the file `index`, made with those above it; false when the file is not to be copied.
bool RunDriver::makeFolderFor(Pass& pass, std::size_t index)
{
    const bool topMissing = !pass.road.targetTop();
    if (isUnreachable(pass) || !makeTargetFolder(pass)) {
        if (pass.driveFull || batch.driveGone()) {
            pass.notTried.add(files.size(index));
        }
        return false;
    }
    // Only now is the drive known.
    if (topMissing) {
        pass.targetTraits = fileServices.traitsOf(pass.road.targetTop());
        return !refusesName(pass, index);
    }
    return true;
}

// Safe on several threads at once: it only reads what it is given and asks the file services.
Staging RunDriver::stage(const FolderHandle& source, int sourceError, const std::string& name,
                         const FolderHandle& staging, const std::optional<FileInfo>& replaced)
{
    Staging outcome;
    try {
        if (!source) {
            throw std::system_error(sourceError, std::generic_category());
        }
        outcome.staged = fileServices.stageCopy(source, name, staging);
    } catch (const LinkNotFollowed&) {
        // Swapped for another user's link since the scan.
        outcome.failure = LinkNotFollowedReason();
        return outcome;
    } catch (const CopyRefused& refusal) {
        outcome.failure = RefusalReason(refusal);
        return outcome;
    } catch (const std::system_error& error) {
        // A source that vanished since the scan leaves its existing copy alone.
        if (!(replaced && error.code().value() == ENOENT)) {
            outcome.failure = error.code().message();
            outcome.noSpace = isNoSpace(error.code());
            outcome.error = error.code();
        }
        return outcome;
    }
    if (replaced && DecideCopy(outcome.staged->sourceLastWrite, outcome.staged->size, *replaced, false).action !=
                        CopyDecision::Action::Replace) {
        fileServices.discard(*outcome.staged);
        outcome.staged.reset();
    }
    return outcome;
}

bool RunDriver::makeTargetFolder(Pass& pass)
{
    const bool topMissing = !pass.road.targetTop();
    for (std::size_t start = 0, end; (end = pass.folder.find(fileServices.separator(), start)) != std::string::npos;
         start = end + 1) {
        const std::string_view name = std::string_view(pass.folder).substr(start, end - start);
        if (const std::optional<std::string> problem = NameProblem(name, pass.targetTraits.names)) {
            batch.addLine({FolderFailedLine(pass.road.targetText(), ImpossibleNameReason(pass.targetLetter, *problem)),
                           pass.folder, pass.targetLetter, true});
            pass.unreachable.push_back(pass.road.targetText());
            return false;
        }
    }
    std::size_t made = 0;
    try {
        made = pass.road.createTarget();
    } catch (const LinkNotFollowed& refusal) {
        holdCreatedTop(pass, topMissing);
        reportRefusedLink(refusal.path(), pass.targetLetter, pass.folder);
        pass.unreachable.push_back(refusal.path() + fileServices.separator());
        return false;
    } catch (const FolderNotMade& failure) {
        holdCreatedTop(pass, topMissing);
        if (isNoSpace(failure.code())) {
            pass.driveFull = true;
            return false;
        }
        if (batch.driveGone(pass.road.targetTop(), failure.code())) {
            return false;
        }
        const std::string reason = failure.code().message();
        batch.addLine({failure.exists() ? FolderOpenFailedLine(failure.folder(), reason)
                                        : FolderFailedLine(failure.folder(), reason),
                       pass.folder, pass.targetLetter, true});
        pass.unreachable.push_back(failure.folder());
        return false;
    }
    holdCreatedTop(pass, topMissing);
    batch.addLine({FolderCreatedLine(pass.road.targetText()), pass.folder, pass.targetLetter});
    outcome.passes.back().folders += made;
    return true;
}

bool RunDriver::isUnreachable(const Pass& pass) const
{
    if (pass.unreachable.empty()) {
        return false;
    }
    const std::string folder = pass.road.targetText();
    return std::any_of(pass.unreachable.begin(), pass.unreachable.end(),
                       [&folder](const std::string& above) { return folder.starts_with(above); });
}

// One line for the whole pass; the folders it made for files that did not fit go again, and a later pass
// writes there no more.
void RunDriver::reportDriveFull(Pass& pass)
{
    const NotCopied& failed = batch.notCopied();
    batch.addLine(
        {NoSpaceLine(pass.targetLetter, failed.files + pass.notTried.files, failed.bytes + pass.notTried.bytes), "",
         pass.targetLetter, true});
    pass.road.removeEmptyMadeFolders();
    if (const FolderHandle& top = pass.road.targetTop()) {
        fullFileSystems.insert(top->id.fileSystem);
    }
    outcome.interrupted = true;
}

// The files a pass did not come to once its target's drive went away, but those it found up to date already.
void RunDriver::countNotTried(Pass& pass, std::size_t from)
{
    for (std::size_t index = from; index < files.size(); ++index) {
        if (index >= pass.early.size() || pass.early[index] != EarlyTargetCheck::Finding::UpToDate) {
            pass.notTried.add(files.size(index));
        }
    }
}

// One line for the whole pass. Nothing there answers any more: nothing is tidied, and a later pass that
// would write there, into the target or into a source on the same drive, does nothing.
void RunDriver::reportDriveGone(const Pass& pass, const std::string& source, const FolderHandle& sourceTop)
{
    batch.addLine(
        {DriveGoneLine(pass.targetLetter, batch.notCopied().files + pass.notTried.files), "", pass.targetLetter, true});
    goneFolders.insert(pass.target);
    const FolderHandle& top = pass.road.targetTop();
    if (sourceTop && top && sourceTop->id.fileSystem == top->id.fileSystem) {
        goneFolders.insert(source);
    }
    outcome.interrupted = true;
}

// A target folder made by this run is held like a chosen one from then on.
void RunDriver::holdCreatedTop(const Pass& pass, bool topWasMissing)
{
    const FolderHandle& top = pass.road.targetTop();
    if (!topWasMissing || !top) {
        return;
    }
    std::unique_ptr<FolderHold> hold;
    try {
        hold = fileServices.holdFolder(top, true);
    } catch (const std::system_error& error) {
        throw std::runtime_error(RunNotRegisteredText(error.code().message()));
    }
    if (!hold) {
        throw std::runtime_error(FolderInUseText(pass.targetLetter, pass.target));
    }
    lockedFolders.push_back(std::move(hold));
}

FolderHandle RunDriver::stagingFor(Pass& pass)
{
    const FolderHandle& top = pass.road.stagingTop();
    auto found = pass.stagings.find(top->id.fileSystem);
    if (found != pass.stagings.end()) {
        return found->second.second;
    }
    // Opening may wait for another run: once a pass is enough to learn that it fails.
    if (const auto failed = pass.stagingFailures.find(top->id.fileSystem); failed != pass.stagingFailures.end()) {
        throw failed->second;
    }
    try {
        return pass.stagings.emplace(top->id.fileSystem, std::pair(top, fileServices.openStaging(top)))
            .first->second.second;
    } catch (const std::system_error& error) {
        pass.stagingFailures.emplace(top->id.fileSystem, error);
        throw;
    }
}

// Once a pass, after its last line: a drive without a trash keeps them in a folder of the target.
void RunDriver::sayWhereVersionsWent(const Pass& pass)
{
    const FolderHandle& top = pass.road.targetTop();
    if (!top) {
        return;
    }
    if (const std::string below = fileServices.versionsFolderBelow(top); !below.empty()) {
        std::string folder = pass.target;
        folder.pop_back(); // its separator: `below` starts with one
        ui.JournalAdd({VersionsFolderLine(folder + below), "", 0, false});
    }
}

void RunDriver::endPass(Pass& pass) noexcept
{
    for (const auto& [fileSystem, staging] : pass.stagings) {
        fileServices.removeStaging(staging.first, staging.second);
    }
    pass.stagings.clear();
}

// Once a run for each link: every file below it would otherwise repeat the line.
void RunDriver::reportRefusedLink(const std::string& path, char side, std::string folder)
{
    if (refusedLinks.insert(path).second) {
        batch.addLine({LinkNotFollowedLine(path), std::move(folder), side, true});
    }
}

void RunDriver::failCopy(const Pass& pass, std::size_t index, const std::string& reason)
{
    batch.addLine({CopyFailedLine(files.name(index), pass.targetLetter, reason), pass.folder, pass.targetLetter, true});
}

// Its own line, unless the target's drive went away: the pass says that once.
void RunDriver::failCopy(Pass& pass, std::size_t index, const std::error_code& error)
{
    if (batch.driveGone(pass.road.targetTop(), error)) {
        pass.notTried.add(files.size(index));
        return;
    }
    failCopy(pass, index, error.message());
}
