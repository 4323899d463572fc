#pragma once

#include <cstddef>
#include <string>

// How far the current pass has got, so that a front can show progress.
struct PassProgress {
    std::size_t found = 0;   // files listed by the scan so far
    std::size_t handled = 0; // files compared (and copied when needed) so far
    std::size_t total = 0;   // files to compare; 0 while the scan runs
    char sourceLetter = 0;   // the side scanned and read by this pass
    char targetLetter = 0;   // the side it writes into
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
    virtual void JournalAdd(const std::string& text) = 0;

    // Called after every file found and every file handled.
    virtual void reportProgress(const PassProgress& progress) = 0;
};
