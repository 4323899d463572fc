#pragma once

#include "engine/CopyRefused.h"
#include "engine/RunOutcome.h"
#include "engine/SyncMode.h"
#include "engine/SyncUserInterface.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The text with its control characters written out (\n, \t, \r, \xHH), so that a name cannot break a
// line in two or send commands to a terminal. Other bytes are kept as they are.
std::string VisibleText(std::string_view text);

// A count in groups of three digits split by a narrow no-break space, as French writes it: "23 845".
std::string CountText(std::uint64_t count);
// A size in the decimal units file managers show (1 Mo = 1 000 000 octets), one decimal below ten: "999 octets",
// "1,5 ko", "784 Mo".
std::string ByteSizeText(std::uint64_t bytes);

// The texts a run shows the user; names and paths in them are passed through VisibleText.
std::string FolderNotChosenText(char folderLetter);
// Nothing, or something other than a folder, stands at the path of a chosen folder.
std::string MissingFolderText(char folderLetter, std::string_view path);
// A and B are one folder, or one lies inside the other: `path` is the inner one as the user gave it, B for one
// folder.
std::string OverlapText(FolderOverlap overlap, std::string_view path);
std::string FolderCreatedLine(std::string_view folder);
std::string FolderFailedLine(std::string_view folder, std::string_view reason);
std::string FolderOpenFailedLine(std::string_view folder, std::string_view reason);
// A target's drive or quota full: what of the pass was still to copy.
std::string NoSpaceLine(char targetLetter, std::size_t files, std::uint64_t bytes);
// A target's drive unplugged or share lost: the files of the pass it left uncopied.
std::string DriveGoneLine(char targetLetter, std::size_t files);
// A file is named by its path below the chosen folder: a name alone (IMG_0001.jpg) tells no one which file.
std::string FileCopiedLine(std::string_view path, char targetLetter);
std::string FileUpdatedLine(std::string_view path, char targetLetter, char sourceLetter);
std::string CopyFailedLine(std::string_view path, char targetLetter, std::string_view reason);
std::string RunErrorLine(std::string_view message);
std::string StopRequestedLine();
// Why a copy was refused to keep a file safe, for CopyFailedLine.
std::string RefusalReason(const CopyRefused& refusal);
std::string FolderReadFailedLine(std::string_view folder, std::string_view reason);
std::string FolderInUseText(char folderLetter, std::string_view path);
// The run could not make its holds known to other runs, for the system's `reason`.
std::string RunNotRegisteredText(std::string_view reason);
std::string StatusText(SyncMode mode, const RunOutcome& outcome);
// What a kept journal opens with: one "name : value" line each for the start (`when`), the mode, both folders
// and the user.
std::string RunHeadingText(SyncMode mode, std::string_view folderA, std::string_view folderB, std::string_view when,
                           std::string_view user);
// What a kept journal ends with, in the same form: copies, bytes, failures, conflicts, replaced versions and,
// where the run knows it, where they were kept.
std::string RunSummaryText(const RunOutcome& outcome);
// The column of a kept or printed journal that tells which folder a line is about: the side and the folder
// below it ("B/2001/"), empty for a line about the whole run.
std::string JournalFolderText(const JournalLine& line, char separator);
// Where the versions a pass replaced went, on a drive without a trash.
std::string VersionsFolderLine(std::string_view folder);
// Whether a line tells what a run did or, in a run that writes nothing, what the run will do.
enum class Tense : std::uint8_t { Done, Ahead };
// A file changed on both sides since the last run: the version of `replacedLetter` went to the trash.
std::string ConflictLine(std::string_view path, char replacedLetter, Tense tense);
// Both changed, and the pass left the target: it is newer, or both date from the same moment.
std::string ConflictNotCopiedLine(std::string_view path, char notCopiedLetter, Tense tense);
std::string ConflictSameMomentLine(std::string_view path, Tense tense);
// A folder the run would write into held files at the last run and is missing or empty now.
std::string EmptiedFolderText(char folderLetter, std::size_t filesAtLastRun, std::string_view path);
// Every file of one side looks moved in time by `seconds` since the last run: a clock or a zone changed.
std::string ClockShiftLine(char folderLetter, std::size_t files, std::int64_t seconds);
// The pair's memory could not be read and was put aside; the run goes by the rules alone.
std::string MemorySetAsideLine(std::string_view problem, std::string_view setAsideAt);
std::string MemoryNotSavedLine(std::string_view reason);
std::string MemoryNotUsedLine(std::string_view reason);
std::string JournalNotKeptLine(std::string_view reason);
// Nothing told whether the drive of `targetLetter` finds names whatever their case: it is taken to, so that no
// twin is copied over its other.
std::string CaseAssumedLine(char targetLetter);
// Why a name is not copied, for CopyFailedLine.
std::string CaseTwinReason();
std::string ImpossibleNameReason(char targetLetter, std::string_view detail);
// A symbolic link of another user, not followed: nothing is read or written through it.
std::string LinkNotFollowedLine(std::string_view path);
std::string LinkNotFollowedReason();
// A hidden folder of the source (`name`, in the folder of the line), not entered: no failure.
std::string HiddenFolderLine(std::string_view name, Tense tense);
// For the box before a run: "12 dossiers cachés de A ne seront pas copiés (le journal dira lesquels)."
std::string HiddenFoldersText(std::size_t folders, char sourceLetter);
// Files whose target folder could not be made or entered; that folder has its own line.
std::string HeldBackLine(std::size_t files, std::uint64_t bytes, char targetLetter, Tense tense);
// A symbolic link whose target is missing: nothing copied, and no failure.
std::string DanglingLinkLine(std::string_view path);
// What the exclusion rules left out of a pass: "Exclus par les règles : 2 dossiers, 1 fichier."
std::string ExcludedByRulesLine(std::size_t folders, std::size_t files);
// A folder or a file the rules leave out, with the rule that does, as a dry run or a listing names it:
// "Dossier app/cache/ exclu par la règle « cache/ » (FILE, ligne 3)."
std::string ExcludedByRuleLine(bool isFolder, std::string_view path, std::string_view rule, std::string_view source,
                               std::size_t line);
