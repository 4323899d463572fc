#include "engine/TargetWriter.h"
#include "engine/CopyDecision.h"
#include "engine/JournalText.h"
#include "engine/TargetNames.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace {

// Copying a small file on a local disk takes tens of microseconds; on a share, many milliseconds.
constexpr std::uint64_t smallCopy = std::uint64_t{1} << 20;
constexpr auto slowCopy = std::chrono::milliseconds(2);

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

TargetWriter::TargetWriter(RunShared& run, FolderRoad& road, const std::string& target, char sourceLetter,
                           char targetLetter)
    : run(run)
    , fileServices(run.fileServices)
    , road(road)
    , target(target)
    , absoluteTarget(run.fileServices.absolutePath(target))
    , sourceLetter(sourceLetter)
    , targetLetter(targetLetter)
    , copySlowness(slowCopy)
{
    if (run.workersFromTheStart && run.workers > 1) {
        copiers.emplace(run.workers);
    }
}

TargetWriter::~TargetWriter()
{
    removeStagings();
}

TargetFolder TargetWriter::folderFor(const std::string& folder, std::uint64_t size, FileSystemTraits::NameRule names)
{
    // Copies staged on other threads tell of a full drive only once they are settled.
    if (driveFull || run.batch.notCopied().files > 0) {
        notTried.add(size);
        return TargetFolder::Unusable;
    }
    if (road.target()) {
        return TargetFolder::Ready;
    }
    const bool topMissing = !road.targetTop();
    if (isUnreachable() || !makeTargetFolder(folder, names)) {
        if (driveFull || run.batch.driveGone()) {
            notTried.add(size);
        } else {
            holdBack(size);
        }
        return TargetFolder::Unusable;
    }
    return topMissing ? TargetFolder::TopJustMade : TargetFolder::Ready;
}

void TargetWriter::copy(const std::string& folder, CopyOrder order)
{
    FolderHandle staging;
    try {
        staging = stagingFor();
    } catch (const std::system_error& error) {
        if (isNoSpace(error.code())) {
            driveFull = true;
            notTried.add(order.size);
            return;
        }
        fail(folder, order.name, order.size, error.code());
        return;
    }
    const bool replaces = order.replaced.has_value();
    const std::string path = folder + order.name;
    JournalLine line{replaces ? FileUpdatedLine(path, targetLetter, sourceLetter) : FileCopiedLine(path, targetLetter),
                     folder, targetLetter};
    WaitingCopy copy{.staged = {},
                     .folder = road.target(),
                     .name = order.name,
                     .replaced = order.replaced,
                     .absolutePath = replaces ? absoluteTarget + folder + order.name : "",
                     .sourceSize = order.size,
                     .conflict = order.conflict};
    if (copiers) {
        run.batch.addCopy(
            copiers->submit([this, source = road.source(), sourceError = road.sourceError(), order = std::move(order),
                             staging] { return stage(source, sourceError, order.name, staging, order.replaced); }),
            std::move(copy), std::move(line));
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    Staging outcome = stage(road.source(), road.sourceError(), order.name, staging, order.replaced);
    // Small files that take this long go through many slow round trips: overlap them from now on.
    if (run.workers > 1 && outcome.staged && outcome.staged->size < smallCopy &&
        copySlowness.isSlowAfter(std::chrono::steady_clock::now() - start)) {
        copiers.emplace(run.workers);
    }
    run.batch.addCopy(std::move(outcome), std::move(copy), std::move(line));
}

void TargetWriter::refuse(const std::string& folder, std::string_view name, const std::string& reason)
{
    run.batch.addLine({CopyFailedLine(folder + std::string(name), targetLetter, reason), folder, targetLetter, true});
}

// Its own line, unless the target's drive went away: the pass says that once.
void TargetWriter::fail(const std::string& folder, std::string_view name, std::uint64_t size,
                        const std::error_code& error)
{
    if (run.batch.driveGone(road.targetTop(), error)) {
        notTried.add(size);
        return;
    }
    refuse(folder, name, error.message());
}

void TargetWriter::publishIfDue()
{
    if (run.batch.isDue()) {
        run.batch.publish(helpers());
    }
}

void TargetWriter::finish()
{
    run.batch.finish(helpers());
}

void TargetWriter::close(const std::string& source, const FolderHandle& sourceTop)
{
    sayWhereVersionsWent();
    removeStagings();
    if (const FolderHandle& top = road.targetTop()) {
        run.outcome.passes.back().freeSpace = fileServices.freeSpace(top).bytes;
    }
    reportHeldBack();
    if (run.batch.driveGone()) {
        reportDriveGone(source, sourceTop);
    } else if (driveFull || run.batch.notCopied().files > 0) {
        reportDriveFull();
    }
}

void TargetWriter::abandon()
{
    run.batch.abandon();
    sayWhereVersionsWent();
    removeStagings();
}

// Safe on several threads at once: it only reads what it is given and asks the file services.
Staging TargetWriter::stage(const FolderHandle& source, int sourceError, const std::string& name,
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

bool TargetWriter::makeTargetFolder(const std::string& folder, FileSystemTraits::NameRule names)
{
    const bool topMissing = !road.targetTop();
    for (std::size_t start = 0, end; (end = folder.find(fileServices.separator(), start)) != std::string::npos;
         start = end + 1) {
        if (const std::optional<std::string> problem =
                NameProblem(std::string_view(folder).substr(start, end - start), names)) {
            run.batch.addLine({FolderFailedLine(road.targetText(), ImpossibleNameReason(targetLetter, *problem)),
                               folder, targetLetter, true});
            unreachable.push_back(road.targetText());
            return false;
        }
    }
    std::size_t made = 0;
    try {
        made = road.createTarget();
    } catch (const LinkNotFollowed& refusal) {
        holdCreatedTop(topMissing);
        run.reportRefusedLink(refusal.path(), targetLetter, folder);
        unreachable.push_back(refusal.path() + fileServices.separator());
        return false;
    } catch (const FolderNotMade& failure) {
        holdCreatedTop(topMissing);
        if (isNoSpace(failure.code())) {
            driveFull = true;
            return false;
        }
        if (run.batch.driveGone(road.targetTop(), failure.code())) {
            return false;
        }
        const std::string reason = failure.code().message();
        run.batch.addLine({failure.exists() ? FolderOpenFailedLine(failure.folder(), reason)
                                            : FolderFailedLine(failure.folder(), reason),
                           folder, targetLetter, true});
        unreachable.push_back(failure.folder());
        return false;
    }
    holdCreatedTop(topMissing);
    run.batch.addLine({FolderCreatedLine(road.targetText()), folder, targetLetter});
    run.outcome.passes.back().folders += made;
    return true;
}

// The folder's own line is the failure; its files are only counted, or one failure each would drown it.
void TargetWriter::holdBack(std::uint64_t size)
{
    PassSummary& pass = run.outcome.passes.back();
    ++pass.heldBackFiles;
    pass.heldBackBytes += size;
}

// Once a pass: the folders' lines alone do not tell how many files stayed behind them.
void TargetWriter::reportHeldBack()
{
    const PassSummary& pass = run.outcome.passes.back();
    if (pass.heldBackFiles > 0) {
        const Tense tense = fileServices.writesNothing() ? Tense::Ahead : Tense::Done;
        run.batch.addLine(
            {HeldBackLine(pass.heldBackFiles, pass.heldBackBytes, targetLetter, tense), "", targetLetter, false});
    }
}

bool TargetWriter::isUnreachable() const
{
    if (unreachable.empty()) {
        return false;
    }
    const std::string folder = road.targetText();
    return std::any_of(unreachable.begin(), unreachable.end(),
                       [&folder](const std::string& above) { return folder.starts_with(above); });
}

// A target folder made by this run is held like a chosen one from then on.
void TargetWriter::holdCreatedTop(bool topWasMissing)
{
    const FolderHandle& top = road.targetTop();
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
        throw std::runtime_error(FolderInUseText(targetLetter, target));
    }
    run.lockedFolders.push_back(std::move(hold));
}

FolderHandle TargetWriter::stagingFor()
{
    const FolderHandle& top = road.stagingTop();
    auto found = stagings.find(top->id.fileSystem);
    if (found != stagings.end()) {
        return found->second.second;
    }
    // Opening may wait for another run: once a pass is enough to learn that it fails.
    if (const auto failed = stagingFailures.find(top->id.fileSystem); failed != stagingFailures.end()) {
        throw failed->second;
    }
    try {
        return stagings.emplace(top->id.fileSystem, std::pair(top, fileServices.openStaging(top))).first->second.second;
    } catch (const std::system_error& error) {
        stagingFailures.emplace(top->id.fileSystem, error);
        throw;
    }
}

// Once a pass, after its last line: a drive without a trash keeps them in a folder of the target.
void TargetWriter::sayWhereVersionsWent()
{
    const FolderHandle& top = road.targetTop();
    if (!top) {
        return;
    }
    if (const std::string below = fileServices.versionsFolderBelow(top); !below.empty()) {
        std::string folder = target;
        folder.pop_back(); // its separator: `below` starts with one
        run.outcome.versionsFolders.push_back(folder + below);
        run.ui.JournalAdd({VersionsFolderLine(folder + below), "", 0, false});
    }
}

void TargetWriter::removeStagings() noexcept
{
    for (const auto& [fileSystem, staging] : stagings) {
        fileServices.removeStaging(staging.first, staging.second);
    }
    stagings.clear();
}

// What the pass did not copy: the copies the drive refused and the files it never got to.
DriveCut TargetWriter::keptOut(DriveEnd end) const
{
    const NotCopied& failed = run.batch.notCopied();
    return {end, targetLetter, failed.files + notTried.files, failed.bytes + notTried.bytes};
}

// The status tells the first drive that ended the run; a later pass's only follows from it.
void TargetWriter::cutShort(const DriveCut& cut)
{
    if (!run.outcome.driveCut) {
        run.outcome.driveCut = cut;
    }
    run.outcome.interrupted = true;
}

// One line for the whole pass; the folders it made for files that did not fit go again, and a later pass
// writes there no more.
void TargetWriter::reportDriveFull()
{
    const DriveCut cut = keptOut(DriveEnd::Full);
    run.batch.addLine({NoSpaceLine(targetLetter, cut.files, cut.bytes), "", targetLetter, true});
    road.removeEmptyMadeFolders();
    if (const FolderHandle& top = road.targetTop()) {
        run.fullFileSystems.insert(top->id.fileSystem);
    }
    cutShort(cut);
}

// One line for the whole pass. Nothing there answers any more: nothing is tidied, and a later pass that
// would write there, into the target or into a source on the same drive, does nothing.
void TargetWriter::reportDriveGone(const std::string& source, const FolderHandle& sourceTop)
{
    const DriveCut cut = keptOut(DriveEnd::Gone);
    run.batch.addLine({DriveGoneLine(targetLetter, cut.files), "", targetLetter, true});
    run.goneFolders.insert(target);
    const FolderHandle& top = road.targetTop();
    if (sourceTop && top && sourceTop->id.fileSystem == top->id.fileSystem) {
        run.goneFolders.insert(source);
    }
    cutShort(cut);
}
