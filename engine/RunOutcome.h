#pragma once

#include "engine/TrashUsed.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What one pass copied (or, in a dry run, would have copied).
struct PassSummary {
    char sourceLetter = 0;
    char targetLetter = 0;
    std::size_t newFiles = 0;   // copied where nothing stood
    std::size_t newerFiles = 0; // copied over an older version
    std::size_t folders = 0;    // folders made for them
    std::uint64_t bytes = 0;    // written by these copies
    // Hidden folders of the source passed over, each said in the journal; the program's own are not.
    std::size_t hiddenFolders = 0;
    // Files not copied because their target folder could not be made or entered: that folder is the failure
    // counted, and a drive full or gone is told apart (DriveCut).
    std::size_t heldBackFiles = 0;
    std::uint64_t heldBackBytes = 0;
    // Left out by the exclusion rules: folders (what they hold not counted) and files.
    std::size_t excludedFolders = 0;
    std::size_t excludedFiles = 0;
    // What the target's drive had free at the end of the pass, where it told.
    std::optional<std::uint64_t> freeSpace{};
};

// How the two chosen folders lie: a run between one folder and itself, or into a folder inside its source, would
// report copies that keep nothing safe, or copy a folder into itself.
enum class FolderOverlap : std::uint8_t { None, SameFolder, BInsideA, AInsideB };

// How a target's drive cut a run short: full (or its quota), or gone (unplugged, share lost).
enum class DriveEnd : std::uint8_t { Full, Gone };

// The first target's drive that cut the run short, and what of its pass it kept out.
struct DriveCut {
    DriveEnd end = DriveEnd::Full;
    char letter = 0;
    std::size_t files = 0;
    std::uint64_t bytes = 0;
};

// What a call of SyncFolders came to, for fronts that report it beyond the status line.
struct RunOutcome {
    bool started = false;            // false when the run was refused
    bool interrupted = false;        // stopped on request, or an error cut the run short
    std::size_t failures = 0;        // folders or files that could not be created or copied
    std::string refusal;             // why the run did not start, for the front to tell the user
    std::vector<PassSummary> passes; // in the order they ran
    // Files changed on both sides since the last run, with different contents: each said in the journal.
    std::size_t conflicts = 0;
    // The folder ('A' or 'B') the run was refused for: one it would write into, which held files at the last
    // run and is missing or empty now (a drive not plugged in). Forgetting the pair lets the run go on.
    char emptiedFolder = 0;
    // The chosen folder ('A' or 'B') the run was refused for because nothing, or a file, stands at its path:
    // the first source always, a target when the front wants its chosen folders to exist.
    char missingFolder = 0;
    // Refused because A and B are one folder, or one lies inside the other.
    FolderOverlap overlap = FolderOverlap::None;
    // Stopped before its pass copied: every file of one side looked moved in time by the same amount, with
    // the contents the other side holds. Forgetting the pair lets the run go on.
    bool clockShifted = false;
    // Set when a full or vanished target's drive ended the run, for the status to say why.
    std::optional<DriveCut> driveCut;
    // Whether any pass made a file or a folder: a run stopped after that is no longer a run that did nothing.
    bool wroteAnything() const
    {
        for (const PassSummary& pass : passes) {
            if (pass.newFiles + pass.newerFiles + pass.folders > 0) {
                return true;
            }
        }
        return false;
    }
    // Where the versions a run replaced were kept on drives without a trash, one folder per pass that kept any.
    std::vector<std::string> versionsFolders;
    // The trashes that received the versions the run replaced, in the order first used.
    std::vector<TrashUsed> trashes;
    // Files put in place over an older version; the file services keep each such version (in the trash)
    // when they are set to.
    std::size_t replacements() const
    {
        std::size_t count = 0;
        for (const PassSummary& pass : passes) {
            count += pass.newerFiles;
        }
        return count;
    }
};
