#pragma once

#include "engine/Dirscan.h"
#include "engine/EarlyTargetCheck.h"
#include "engine/FileServices.h"
#include "engine/FolderRoad.h"
#include "engine/RunShared.h"
#include "engine/TargetLookAhead.h"
#include "engine/TargetWriter.h"

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

// How a pass ended: a stop asked for, or a clock found moved, ends the run there.
enum class PassEnd { Finished, Stopped, ClockShifted };

// The two sides of a pass.
struct PassSides {
    std::string source; // as the user chose it, ending in a separator
    std::string target;
    char sourceLetter = 0;
    char targetLetter = 0;
    // Both opened once for the run.
    FolderHandle sourceTop; // nullptr when it is not there or cannot be opened
    std::optional<std::system_error> sourceOpenFailure = std::nullopt;
    FolderHandle targetTop; // nullptr while it is not there
};

// One pass: scans its source and decides file by file what becomes of each (copied, left, a conflict, a name
// the target cannot hold); its TargetWriter does the writing.
class FolderPass {
public:
    FolderPass(RunShared& run, PassSides sides);
    FolderPass(const FolderPass&) = delete;
    FolderPass& operator=(const FolderPass&) = delete;

    // Copies every file of the source that is missing or older under the target.
    PassEnd update();
    // The target's top, made by the pass when it was missing.
    const FolderHandle& targetTop() const { return road.targetTop(); }

private:
    std::vector<EarlyTargetCheck::Finding> scanSource();
    void hiddenFolderPassed(const std::string& below, const std::string& name);
    bool collectFile(const std::string& Folder, const TSearchRec& Entry);
    ScanExclusions scanExclusions();
    bool sourceIgnoresCase();
    void leftOut(const std::string& Folder, const std::string& Name, bool IsFolder, const ExclusionVerdict& Why);
    void learnRules();
    bool clockShifted();
    bool sampleWasEdited(const std::vector<std::size_t>& sample);
    void handleFiles();
    void countNotTried(std::size_t from);
    void enterFolder(std::size_t index);
    void handleEntry(std::size_t index);
    bool refusesName(std::size_t index);
    bool ignoresCase();
    bool learnCase(const FolderHandle& folder);
    void decide(std::size_t index, const FileInfo& target);
    bool isConflict(std::size_t index, const FileInfo& target);
    bool contentsDiffer(std::size_t index);
    void leaveTarget(std::size_t index, const FileInfo& target);
    void agree(std::size_t index, const FileInfo& target);
    void copyEntry(std::size_t index, const std::optional<FileInfo>& replaced, bool conflict = false);
    void refuse(std::size_t index, const std::string& reason);
    void fail(std::size_t index, const std::error_code& error);

    RunShared& run;
    FileServices& fileServices;
    FileList& files;
    RunMemory& memory;
    const PassSides sides;
    FolderRoad road;
    TargetLookAhead lookAhead;
    TargetWriter writer;
    // Set while the scan runs with its targets checked beside it.
    std::optional<EarlyTargetCheck> earlyCheck;
    // What was found of the targets while the scan went on; shorter than the file list when not all was.
    std::vector<EarlyTargetCheck::Finding> early;
    // The folder in hand, relative to both tops, as journal lines name it.
    std::string folder;
    FileSystemTraits sourceTraits;
    FileSystemTraits targetTraits;
    // Files of the folder in hand whose name another file before them holds but for its case.
    std::set<std::size_t> caseTwins;
    // Whether the target's file system ignores case, once it had to be asked.
    std::optional<bool> targetIgnoresCase;
    // Conflicts where nothing is copied that another pass of the run tells instead.
    bool newerTargetsCopiedLater = false;
    bool conflictsToldBefore = false;
};
