#include "engine/RunDriver.h"
#include "engine/JournalText.h"
#include "engine/PairOfFolders.h"
#include "engine/PathText.h"

#include <system_error>

RunDriver::RunDriver(SyncUserInterface& ui, FileServices& files)
    : shared(ui, files)
    , ui(shared.ui)
    , fileServices(shared.fileServices)
    , outcome(shared.outcome)
    , memory(shared.memory)
    , lockedFolders(shared.lockedFolders)
{
    shared.batch.onPublished([this](const WaitingCopy& copy, const JournalLine& line) { recordPublished(copy, line); });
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
    const LastRun lastRun = pairStore ? memory.open(PlacesOfPair(fileServices, chosenA, chosenB)) : LastRun{};
    if (const char emptied = EmptiedFolder(fileServices, Mode, chosenA, chosenB, lastRun)) {
        memory.end(false, false);
        releaseChosenFolders();
        outcome.emptiedFolder = emptied;
        outcome.refusal = EmptiedFolderText(emptied, lastRun.files(emptied), emptied == 'A' ? folderA : folderB);
        return outcome;
    }
    outcome.started = true;
    ui.clearJournal();
    ui.runStarted(Mode, folderA, folderB);
    ui.setBusyCursor(true);
    if (!lastRun.problem.empty()) {
        ui.JournalAdd({lastRun.setAsideAt.empty() ? MemoryNotUsedLine(lastRun.problem)
                                                  : MemorySetAsideLine(lastRun.problem, lastRun.setAsideAt),
                       "", 0, false});
    }
    runPasses(Mode, folderA, folderB);
    outcome.trashes = fileServices.trashesUsed();
    try {
        // A run stopped for safety, or by a drive gone, leaves the memory as it was: what it saw must not be learnt.
        // What the rules left out was not seen: the memory keeps what it knew of it, for when it is taken back.
        memory.end(!outcome.clockShifted && shared.goneFolders.empty(),
                   outcome.interrupted || !shared.exclusions.empty());
    } catch (const std::exception& error) {
        ui.JournalAdd({MemoryNotSavedLine(error.what()), "", 0, false});
    }
    releaseChosenFolders();
    shared.stopRequested.store(false, std::memory_order_relaxed);
    ui.setBusyCursor(false);
    ui.ShowStatus(StatusText(Mode, outcome));
    ui.runEnded(outcome);
    return outcome;
}

void RunDriver::forgetPair(const std::string& folderA, const std::string& folderB)
{
    if (pairStore) {
        pairStore->forget(PlacesOfPair(fileServices, folderA, folderB));
    }
}

// The passes of the mode in their order: one that does not finish ends the run.
void RunDriver::runPasses(SyncMode mode, const std::string& folderA, const std::string& folderB)
{
    const std::string A = WithTrailingSeparator(folderA, fileServices.separator());
    const std::string B = WithTrailingSeparator(folderB, fileServices.separator());
    PassEnd end = PassEnd::Finished;
    try {
        if (mode == UpdateBFromA || mode == SynchroniseBoth) {
            end = UpdateFolder(A, B, 'A', 'B');
        }
        if (end == PassEnd::Finished && (mode == UpdateAFromB || mode == SynchroniseBoth)) {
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
}

bool RunDriver::lockChosenFolders(SyncMode mode, const std::string& A, const std::string& B)
{
    releaseChosenFolders();
    if (!openChosenFolders(mode, A, B) || refusedAsOverlapping()) {
        releaseChosenFolders();
        return false;
    }
    return holdChosenFolders(mode);
}

bool RunDriver::openChosenFolders(SyncMode mode, const std::string& A, const std::string& B)
{
    for (const char letter : {'A', 'B'}) {
        const std::string& path = letter == 'A' ? A : B;
        try {
            chosen(letter) = OpenChosenFolder(fileServices, path);
        } catch (const LinkNotFollowed&) {
            // Its path goes through a link that may have been pointed anywhere: nothing is done.
            outcome.refusal = LinkNotFollowedLine(path);
            return false;
        }
        if (IsMissing(chosen(letter)) && mustExist(mode, letter)) {
            outcome.missingFolder = letter;
            outcome.refusal = MissingFolderText(letter, path);
            return false;
        }
    }
    return true;
}

// A folder and itself, or a folder and one inside it: every mode would say all is copied while nothing is kept
// anywhere else, or copy a folder into itself at each run.
bool RunDriver::refusedAsOverlapping()
{
    outcome.overlap = OverlapOf(fileServices, chosenA, chosenB);
    if (outcome.overlap == FolderOverlap::None) {
        return false;
    }
    outcome.refusal =
        OverlapText(outcome.overlap, outcome.overlap == FolderOverlap::AInsideB ? chosenA.path : chosenB.path);
    return true;
}

// Exclusive on a folder the run writes into, shared on one it only reads: two backups of one folder, or of
// nested folders, can run side by side, but no run reads or writes what another is writing, nor writes
// into or around a folder another run uses.
bool RunDriver::holdChosenFolders(SyncMode mode)
{
    for (const char letter : {'A', 'B'}) {
        const ChosenFolder& side = chosen(letter);
        if (!side.folder) {
            continue;
        }
        std::unique_ptr<FolderHold> hold;
        try {
            hold = fileServices.holdFolder(side.folder, WritesInto(mode, letter));
            outcome.refusal = hold ? "" : FolderInUseText(letter, side.path);
        } catch (const std::system_error& error) {
            outcome.refusal = RunNotRegisteredText(error.code().message());
        }
        if (!hold) {
            releaseChosenFolders();
            return false;
        }
        lockedFolders.push_back(std::move(hold));
    }
    return true;
}

// A first source that leads nowhere is more likely a typing error than an empty tree: nothing is done.
bool RunDriver::mustExist(SyncMode mode, char folderLetter) const
{
    return folderLetter == (mode == UpdateAFromB ? 'B' : 'A') || targetsMustExist;
}

// Lets the chosen folders go at the end of a run: a drive is not kept busy between runs.
void RunDriver::releaseChosenFolders()
{
    lockedFolders.clear();
    chosenA = {};
    chosenB = {};
}

PassEnd RunDriver::UpdateFolder(const std::string& Source, const std::string& Target, char SourceLetter,
                                char TargetLetter)
{
    if (shared.goneFolders.contains(Target)) {
        return PassEnd::Finished;
    }
    ui.showJournal();
    shared.files.clear();
    shared.progress = PassProgress{.sourceLetter = SourceLetter, .targetLetter = TargetLetter};
    const ChosenFolder& source = chosen(SourceLetter);
    ChosenFolder& target = chosen(TargetLetter);
    if (target.openFailure) {
        throw *target.openFailure;
    }
    const FolderHandle targetTop = target.folder;
    if (targetTop && shared.fullFileSystems.contains(targetTop->id.fileSystem)) {
        return PassEnd::Finished;
    }
    if (targetTop) {
        fileServices.clearStaging(targetTop);
    }
    // Grows only between passes: the batch counts into its last element.
    outcome.passes.push_back({SourceLetter, TargetLetter});
    shared.batch.startPass(outcome.passes.back());
    FolderPass pass(shared, {.source = Source,
                             .target = Target,
                             .sourceLetter = SourceLetter,
                             .targetLetter = TargetLetter,
                             .sourceTop = source.folder,
                             .sourceOpenFailure = source.openFailure,
                             .targetTop = targetTop});
    const PassEnd end = pass.update();
    // A target made by the pass is the one a later pass reads.
    target.folder = pass.targetTop();
    return end;
}

void RunDriver::setWorkers(std::size_t count, bool fromTheStart)
{
    shared.workers = count;
    shared.workersFromTheStart = fromTheStart;
}

// A copy in place: both sides now hold the version copied.
void RunDriver::recordPublished(const WaitingCopy& copy, const JournalLine& line)
{
    const RememberedSide copied = SeenSide(copy.staged.size, copy.staged.sourceLastWrite);
    memory.recordCopied(line.folder, copy.name, {copied, copied});
}
