#include "engine/FolderPass.h"
#include "engine/CopyDecision.h"
#include "engine/JournalText.h"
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

FolderPass::FolderPass(RunShared& run, PassSides givenSides)
    : run(run)
    , fileServices(run.fileServices)
    , files(run.files)
    , memory(run.memory)
    , sides(std::move(givenSides))
    , road(fileServices, sides.sourceTop, sides.targetTop, sides.target)
    , lookAhead(fileServices, files, run.workers, run.workersFromTheStart)
    , writer(run, road, sides.target, sides.sourceLetter, sides.targetLetter)
{
}

PassEnd FolderPass::update()
{
    early = scanSource();
    if (run.stopWanted()) {
        return PassEnd::Stopped;
    }
    memory.startPass(files, sides.source.size(), sides.sourceLetter);
    run.progress.total = files.size();
    learnRules();
    if (clockShifted()) {
        return PassEnd::ClockShifted;
    }
    try {
        handleFiles();
    } catch (...) {
        writer.abandon();
        throw;
    }
    writer.close(sides.source, sides.sourceTop);
    return run.stopWanted() ? PassEnd::Stopped : PassEnd::Finished;
}

// A target inside the source is not scanned, or a run would copy the target into itself. With threads
// to spare, the targets are checked beside the scan.
std::vector<EarlyTargetCheck::Finding> FolderPass::scanSource()
{
    const std::string& source = sides.source;
    const FolderHandle& target = sides.targetTop;
    if (target && run.workers > 1) {
        earlyCheck.emplace(fileServices, target, source.size());
    }
    const auto skip = target ? std::optional(target->id) : std::nullopt;
    // The folder of a path the scan names, below the source, as journal lines hold it.
    const auto folderOf = [&](const std::string& Path) {
        return std::string(FolderPart(StrTail(Path, source.size() + 1), fileServices.separator()));
    };
    const char letter = sides.sourceLetter;
    const auto readFailed = [&](const std::string& Folder, const std::string& reason) {
        run.batch.addLine({FolderReadFailedLine(Folder, reason), StrTail(Folder, source.size() + 1), letter, true});
    };
    if (sides.sourceOpenFailure) {
        readFailed(source, sides.sourceOpenFailure->code().message());
    }
    ScanFolder(
        fileServices, sides.sourceTop, source, "*.*",
        [this](const std::string& Folder, const TSearchRec& Entry) { return collectFile(Folder, Entry); }, skip,
        readFailed, [&](const std::string& Path) { run.reportRefusedLink(Path, letter, folderOf(Path)); },
        [&](const std::string& Path) {
            run.batch.addLine({DanglingLinkLine(Path), folderOf(Path), letter, false});
        },
        scanExclusions());
    if (const PassSummary& pass = run.outcome.passes.back(); pass.excludedFolders + pass.excludedFiles > 0) {
        run.batch.addLine({ExcludedByRulesLine(pass.excludedFolders, pass.excludedFiles), "", letter, false});
    }
    std::vector<EarlyTargetCheck::Finding> found;
    if (earlyCheck && !run.stopWanted()) {
        found = earlyCheck->findings(files);
    }
    earlyCheck.reset();
    return found;
}

// Not a failure: hidden folders are left out on purpose, but the user may expect them copied.
void FolderPass::hiddenFolderPassed(const std::string& below, const std::string& name)
{
    ++run.outcome.passes.back().hiddenFolders;
    const Tense tense = fileServices.writesNothing() ? Tense::Ahead : Tense::Done;
    run.batch.addLine({HiddenFolderLine(name, tense), below, sides.sourceLetter, false});
}

bool FolderPass::collectFile(const std::string& Folder, const TSearchRec& Entry)
{
    files.append(Folder, Entry.Name, Entry.LastWrite, Entry.SizeInBytes);
    if (earlyCheck) {
        earlyCheck->fileScanned(files);
    }
    PassProgress& progress = run.progress;
    progress.found = files.size();
    progress.bytesFound += Entry.SizeInBytes;
    progress.failures = run.outcome.failures;
    run.ui.reportProgress(progress);
    return !run.stopWanted();
}

ScanExclusions FolderPass::scanExclusions()
{
    const bool rules = !run.exclusions.empty();
    return {.rules = rules ? &run.exclusions : nullptr,
            .ignoreCase = rules && sourceIgnoresCase(),
            .onLeftOut = [this](const std::string& Folder, const std::string& Name, bool IsFolder,
                                const ExclusionVerdict& Why) {
                leftOut(Folder, Name, IsFolder, Why);
            }};
}

// As the pair's memory knows the source's volume, else as its file system tells without writing.
bool FolderPass::sourceIgnoresCase()
{
    if (const std::optional<bool> remembered = memory.ignoresCase(sides.sourceLetter)) {
        return *remembered;
    }
    try {
        return sides.sourceTop && fileServices.ignoresCase(sides.sourceTop, ProbeFile::NotWritten).value_or(false);
    } catch (const std::system_error&) {
        return false;
    }
}

// Hidden folders are said one by one; what the user's rules leave out is counted, and a dry run names each
// folder with its rule.
void FolderPass::leftOut(const std::string& Folder, const std::string& Name, bool IsFolder, const ExclusionVerdict& Why)
{
    if (Why.hiddenFolder) {
        hiddenFolderPassed(StrTail(Folder, sides.source.size() + 1), Name);
        return;
    }
    PassSummary& pass = run.outcome.passes.back();
    ++(IsFolder ? pass.excludedFolders : pass.excludedFiles);
    if (IsFolder && fileServices.writesNothing()) {
        const std::string folder = StrTail(Folder, sides.source.size() + 1) + Name + fileServices.separator();
        run.batch.addLine({ExcludedByRuleLine(true, folder, Why.rule->text, Why.rule->source, Why.rule->line), folder,
                           sides.sourceLetter, false});
    }
}

// What both drives are like, and which conflicts another pass of the run tells.
void FolderPass::learnRules()
{
    sourceTraits = sides.sourceTop ? fileServices.traitsOf(sides.sourceTop) : FileSystemTraits{};
    targetTraits = sides.targetTop ? fileServices.traitsOf(sides.targetTop) : FileSystemTraits{};
    // "Synchroniser" meets every file on both sides in its first pass; its second copies the newer targets.
    newerTargetsCopiedLater = run.mode == SynchroniseBoth && sides.sourceLetter == 'A';
    conflictsToldBefore = run.mode == SynchroniseBoth && sides.sourceLetter == 'B';
}

// Whether the run stops before this pass copies anything: every file of its source the last run knew moved
// in time by the same amount, so a clock or a time zone changed, not the files.
bool FolderPass::clockShifted()
{
    const std::optional<ClockShift> shift = memory.sourceShift(files, sourceTraits.keepsLocalTime);
    if (!shift || sampleWasEdited(shift->sample)) {
        return false;
    }
    // About the whole run, which it stops.
    run.batch.addLine({ClockShiftLine(sides.sourceLetter, shift->files, shift->seconds), "", 0, true});
    run.outcome.clockShifted = true;
    return true;
}

// Files a build regenerates move together too: where their contents differ from the other side's, they
// are edits, not a clock's doing.
bool FolderPass::sampleWasEdited(const std::vector<std::size_t>& sample)
{
    FolderRoad sampleRoad(fileServices, sides.sourceTop, sides.targetTop, sides.target);
    for (const std::size_t index : sample) {
        const std::string name(files.name(index));
        try {
            sampleRoad.moveTo(StrTail(files.folder(index), sides.source.size() + 1));
            const FolderHandle& source = sampleRoad.source();
            const FolderHandle& target = sampleRoad.target();
            if (source && target && !fileServices.sameContents(source, name, target, name)) {
                return true;
            }
        } catch (const std::system_error&) {
            // Not told apart: the others may tell.
        }
    }
    return false;
}

// Every file of the pass in order, then what is left to publish; once the target's drive is gone, the rest
// is only counted.
void FolderPass::handleFiles()
{
    PassProgress& progress = run.progress;
    for (std::size_t index = 0; index < progress.total && !run.stopWanted(); ++index) {
        if (run.batch.driveGone()) {
            countNotTried(index);
            break;
        }
        handleEntry(index);
        writer.publishIfDue();
        progress.handled = index + 1;
        progress.bytesHandled += files.size(index);
        progress.failures = run.outcome.failures;
        run.ui.reportProgress(progress);
    }
    writer.finish();
    // The failures of the last lines published.
    progress.failures = run.outcome.failures;
    run.ui.reportProgress(progress);
}

// The files a pass did not come to once its target's drive went away, but those it found up to date already.
void FolderPass::countNotTried(std::size_t from)
{
    for (std::size_t index = from; index < files.size(); ++index) {
        if (index >= early.size() || early[index] != EarlyTargetCheck::Finding::UpToDate) {
            writer.countNotTried(files.size(index));
        }
    }
}

void FolderPass::enterFolder(std::size_t index)
{
    folder = StrTail(files.folder(index), sides.source.size() + 1);
    road.moveTo(folder);
    std::size_t end = index + 1;
    while (end < files.size() && files.folderNumber(end) == files.folderNumber(index)) {
        ++end;
    }
    lookAhead.enterFolder(road.target(), index, end);
    caseTwins.clear();
    if (end - index > 1) {
        std::vector<std::string_view> names;
        names.reserve(end - index);
        for (std::size_t file = index; file < end; ++file) {
            names.push_back(files.name(file));
        }
        for (const std::size_t twin : CaseTwins(names)) {
            caseTwins.insert(index + twin);
        }
    }
}

void FolderPass::handleEntry(std::size_t index)
{
    if (index == 0 || files.folderNumber(index) != files.folderNumber(index - 1)) {
        enterFolder(index);
    }
    // Until this run finds both sides the same, the memory keeps the version they last agreed on.
    memory.keepAgreed(index);
    if (refusesName(index)) {
        return;
    }
    const auto found = index < early.size() ? early[index] : EarlyTargetCheck::Finding::Unknown;
    // A source unchanged since both sides agreed can be in no conflict; a file the memory does not know yet
    // is looked at, to learn it.
    if (found == EarlyTargetCheck::Finding::UpToDate &&
        (memory.knows(index) ? !memory.sourceChanged(files, index, sourceTraits) : !memory.recording())) {
        return;
    }
    if (found == EarlyTargetCheck::Finding::Absent) {
        copyEntry(index, std::nullopt);
        return;
    }
    FileInfo target;
    try {
        target = lookAhead.lookUp(index);
    } catch (const LinkNotFollowed&) {
        run.reportRefusedLink(road.targetText() + std::string(files.name(index)), sides.targetLetter, folder);
        return;
    } catch (const std::system_error& error) {
        fail(index, error.code());
        return;
    }
    decide(index, target);
}

// A name the target's drive cannot hold, or holds already for another file but for its case, gets its
// line on every run, before anything is copied.
bool FolderPass::refusesName(std::size_t index)
{
    if (const std::optional<std::string> problem = NameProblem(files.name(index), targetTraits.names)) {
        refuse(index, ImpossibleNameReason(sides.targetLetter, *problem));
    } else if (caseTwins.contains(index) && ignoresCase()) {
        refuse(index, CaseTwinReason());
    } else {
        return false;
    }
    return true;
}

bool FolderPass::ignoresCase()
{
    if (!targetIgnoresCase) {
        const FolderHandle& folder = road.target() ? road.target() : road.targetTop();
        if (!folder) {
            return false;
        }
        targetIgnoresCase = learnCase(folder);
    }
    return *targetIgnoresCase;
}

// What the pair's memory knows of the target's volume comes first, so that a later run writes no probe file;
// then the file system. Where nothing could tell (a dry run writes no probe), the target is taken to ignore
// case, the safe way: a twin is then not copied over its other.
bool FolderPass::learnCase(const FolderHandle& folder)
{
    const FolderHandle& top = road.targetTop();
    const bool onTopsVolume = top && folder->id.fileSystem == top->id.fileSystem;
    if (const std::optional<bool> remembered = onTopsVolume ? memory.ignoresCase(sides.targetLetter) : std::nullopt) {
        return *remembered;
    }
    std::optional<bool> learnt;
    try {
        learnt = fileServices.ignoresCase(folder, ProbeFile::WrittenWhereNeeded);
    } catch (const std::system_error&) {
        // Told by nothing, as where nothing can tell.
    }
    if (!learnt) {
        if (!run.caseAssumed) {
            run.caseAssumed = true;
            run.batch.addLine({CaseAssumedLine(sides.targetLetter), "", sides.targetLetter, false});
        }
        return true;
    }
    if (onTopsVolume) {
        memory.learnCase(sides.targetLetter, *learnt);
    }
    return *learnt;
}

// The scan's time settles most files; the source is looked at again as it is copied.
void FolderPass::decide(std::size_t index, const FileInfo& target)
{
    const std::string name(files.name(index));
    CopyDecision decision = DecideCopy(files.lastWrite(index), files.size(index), target,
                                       sourceTraits.keepsLocalTime || targetTraits.keepsLocalTime);
    if (decision.action == CopyDecision::Action::CompareContents) {
        try {
            const bool same = road.source() && fileServices.sameContents(road.source(), name, road.target(), name);
            decision.action = same ? CopyDecision::Action::Leave : CopyDecision::Action::Replace;
        } catch (const std::system_error& error) {
            fail(index, error.code());
            return;
        }
    }
    switch (decision.action) {
    case CopyDecision::Action::Copy:
        copyEntry(index, std::nullopt);
        return;
    case CopyDecision::Action::Replace:
    case CopyDecision::Action::CompareContents:
        copyEntry(index, target, isConflict(index, target));
        return;
    case CopyDecision::Action::Leave:
        leaveTarget(index, target);
        return;
    case CopyDecision::Action::Refuse:
        refuse(index, systemMessage(decision.refusal));
        return;
    }
}

// Both sides changed since they last agreed and differ: whichever stays, the other was someone's work too.
bool FolderPass::isConflict(std::size_t index, const FileInfo& target)
{
    return memory.bothChanged(files, index, target, sourceTraits, targetTraits) && contentsDiffer(index);
}

bool FolderPass::contentsDiffer(std::size_t index)
{
    const std::string name(files.name(index));
    try {
        return !road.source() || !fileServices.sameContents(road.source(), name, road.target(), name);
    } catch (const std::system_error&) {
        // Not told apart: better said once too often than never.
        return true;
    }
}

// A target as new as its source or newer stays. Both sides agree when they hold the same version; when both
// changed since they last agreed and differ, the one not copied was someone's work too.
void FolderPass::leaveTarget(std::size_t index, const FileInfo& target)
{
    const bool sameStep = !IsStrictlyEarlier(files.lastWrite(index), target.lastWrite);
    if (!memory.bothChanged(files, index, target, sourceTraits, targetTraits)) {
        if (sameStep && target.size == files.size(index)) {
            agree(index, target);
        }
        return;
    }
    if (!contentsDiffer(index)) {
        agree(index, target);
        return;
    }
    if (sameStep ? conflictsToldBefore : newerTargetsCopiedLater) {
        return;
    }
    ++run.outcome.conflicts;
    const std::string path = folder + std::string(files.name(index));
    const Tense tense = fileServices.writesNothing() ? Tense::Ahead : Tense::Done;
    run.batch.addLine(
        {sameStep ? ConflictSameMomentLine(path, tense) : ConflictNotCopiedLine(path, sides.sourceLetter, tense),
         folder, sides.targetLetter, false, true});
}

void FolderPass::agree(std::size_t index, const FileInfo& target)
{
    if (!memory.recording()) {
        return;
    }
    RememberedFile file;
    file.side(sides.sourceLetter) = SeenSide(files.size(index), files.lastWrite(index));
    file.side(sides.targetLetter) = SeenSide(target.size, target.lastWrite);
    memory.agree(index, folder, files.name(index), file);
}

void FolderPass::copyEntry(std::size_t index, const std::optional<FileInfo>& replaced, bool conflict)
{
    const TargetFolder ready = writer.folderFor(folder, files.size(index), targetTraits.names);
    if (ready == TargetFolder::Unusable) {
        return;
    }
    // Only now is the drive known.
    if (ready == TargetFolder::TopJustMade) {
        targetTraits = fileServices.traitsOf(road.targetTop());
        if (refusesName(index)) {
            return;
        }
    }
    writer.copy(folder, {.name = std::string(files.name(index)),
                         .size = files.size(index),
                         .replaced = replaced,
                         .conflict = conflict});
}

void FolderPass::refuse(std::size_t index, const std::string& reason)
{
    writer.refuse(folder, files.name(index), reason);
}

void FolderPass::fail(std::size_t index, const std::error_code& error)
{
    writer.fail(folder, files.name(index), files.size(index), error);
}
