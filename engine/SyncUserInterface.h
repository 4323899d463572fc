#pragma once

#include "engine/RunOutcome.h"
#include "engine/SyncMode.h"

#include <cstddef>
#include <cstdint>
#include <string>

// How far the current pass has got, so that a front can show progress.
struct PassProgress {
    std::size_t found = 0;          // files listed by the scan so far
    std::size_t handled = 0;        // files compared (and copied when needed) so far
    std::size_t total = 0;          // files to compare; 0 while the scan runs
    char sourceLetter = 0;          // the side scanned and read by this pass
    char targetLetter = 0;          // the side it writes into
    std::uint64_t bytesFound = 0;   // the size of the files listed so far
    std::uint64_t bytesHandled = 0; // the size of the files compared (and copied when needed) so far
    std::size_t failures = 0;       // of the whole run so far
    // The copies this pass has settled, put in place or failed, and their size as the scan saw it: what a
    // front that announced the copies before the run counts against its announcement.
    std::size_t copiesSettled = 0;
    std::uint64_t bytesSettled = 0;
};

// One line of the journal and what it is about, so that a front can tell two lines of the same text apart.
struct JournalLine {
    std::string text;
    // The folder the line is about, relative to the chosen folder of `side`: names each ending in a separator,
    // empty for the chosen folder itself.
    std::string folder;
    char side = 0; // 'A' or 'B'; 0 for a line about the whole run
    bool isFailure = false;
    bool isConflict = false; // a file changed on both sides since the last run
};

// What a run shows to whoever follows it: the windows, the command-line companion, the tests. Called on
// the run's thread; none of it waits for the user.
class SyncUserInterface {
public:
    virtual ~SyncUserInterface() = default;

    virtual void setBusyCursor(bool busy) = 0;
    virtual void ShowStatus(const std::string& text) = 0;

    virtual void clearJournal() = 0;
    virtual void showJournal() = 0;
    virtual void JournalAdd(const JournalLine& line) = 0;

    // Called after every file found and every file handled.
    virtual void reportProgress(const PassProgress& progress) = 0;

    // A run that starts, once its journal is cleared, and the run's end, after its status: for a front that
    // keeps a journal with its heading and summary. The others need not hear of them.
    virtual void runStarted(SyncMode /*mode*/, const std::string& /*folderA*/, const std::string& /*folderB*/) {}
    virtual void runEnded(const RunOutcome& /*outcome*/) {}
};
