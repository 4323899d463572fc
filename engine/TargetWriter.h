#pragma once

#include "engine/CopyBatch.h"
#include "engine/FileServices.h"
#include "engine/FolderRoad.h"
#include "engine/RunShared.h"
#include "engine/SlownessGauge.h"
#include "engine/WorkerPool.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

// A file the pass decided to copy into the target folder in hand.
struct CopyOrder {
    std::string name;
    std::uint64_t size = 0;                // as the scan saw it
    std::optional<FileInfo> replaced = {}; // the version compared, when one stands there
    bool conflict = false;                 // both sides changed since the last run
};

// What a pass's target folder in hand came to when a copy needed it.
enum class TargetFolder {
    Ready,
    // The target's top was missing and is made now: only now is its drive known.
    TopJustMade,
    // Not to be written into: not made, or the drive is full or gone. Said or counted already.
    Unusable,
};

// Writes one pass's copies into its target: makes the target folders, stages each copy (on several threads
// once the file system shows itself slow) and hands it to the run's batch, and counts what a full or
// vanished drive keeps out. It tells the pass what happened and never asks it anything.
class TargetWriter {
public:
    // `road` is the pass's, moved along by it; `target` the chosen target, ending in a separator.
    TargetWriter(RunShared& run, FolderRoad& road, const std::string& target, char sourceLetter, char targetLetter);
    TargetWriter(const TargetWriter&) = delete;
    TargetWriter& operator=(const TargetWriter&) = delete;
    ~TargetWriter();

    // The target folder in hand, made with those above it when missing; `folder` names it in journal lines,
    // `names` is what the target's drive refuses. A file of `size` is counted as not tried when the drive
    // is full or gone.
    TargetFolder folderFor(const std::string& folder, std::uint64_t size, FileSystemTraits::NameRule names);
    // Stages `order` into the folder folderFor made ready, and hands it to the batch.
    void copy(const std::string& folder, CopyOrder order);
    // A copy that cannot be made, with its line; one that failed for a drive gone is only counted.
    void refuse(const std::string& folder, std::string_view name, const std::string& reason);
    void fail(const std::string& folder, std::string_view name, std::uint64_t size, const std::error_code& error);
    // A file not come to once the drive went away.
    void countNotTried(std::uint64_t size) { notTried.add(size); }

    void publishIfDue();
    // Publishes what is left.
    void finish();
    // Once every file is handled: what the pass has to say of its target's drive. `source` and `sourceTop`
    // are the pass's, whose drive may have gone with the target's.
    void close(const std::string& source, const FolderHandle& sourceTop);
    // For a pass cut short by an error: drops what waits, says where versions went.
    void abandon();

private:
    bool makeTargetFolder(const std::string& folder, FileSystemTraits::NameRule names);
    void holdBack(std::uint64_t size);
    void reportHeldBack();
    bool isUnreachable() const;
    void holdCreatedTop(bool topWasMissing);
    FolderHandle stagingFor();
    Staging stage(const FolderHandle& source, int sourceError, const std::string& name, const FolderHandle& staging,
                  const std::optional<FileInfo>& replaced);
    void sayWhereVersionsWent();
    void removeStagings() noexcept;
    void reportDriveFull();
    void reportDriveGone(const std::string& source, const FolderHandle& sourceTop);
    DriveCut keptOut(DriveEnd end) const;
    void cutShort(const DriveCut& cut);
    WorkerPool* helpers() { return copiers ? &*copiers : nullptr; }

    RunShared& run;
    FileServices& fileServices;
    FolderRoad& road;
    const std::string target;
    const std::string absoluteTarget; // for where replaced versions are kept
    const char sourceLetter;
    const char targetLetter;
    SlownessGauge copySlowness;
    // For each file system written to: the folder holding its staging folder, and that folder.
    std::map<FileSystemId, std::pair<FolderHandle, FolderHandle>> stagings;
    // And those whose staging folder could not be opened, with why.
    std::map<FileSystemId, std::system_error> stagingFailures;
    // Target folders that could not be made or entered, as journal lines name them: what goes below them is
    // not tried file by file.
    std::vector<std::string> unreachable;
    // Once the target's drive is full or gone (CopyBatch::driveGone), the rest is only counted.
    bool driveFull = false;
    NotCopied notTried;
    // Stages copies on several threads once the file system has shown itself slow; last, so that its
    // threads stop before what they use goes.
    std::optional<WorkerPool> copiers;
};
