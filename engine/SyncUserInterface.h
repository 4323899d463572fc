#pragma once

#include <cstddef>
#include <string>

// How far the current pass has got; handed to the message pump so that a front can show progress.
struct PassProgress {
    std::size_t found = 0;   // files listed by the scan so far
    std::size_t handled = 0; // files compared (and copied when needed) so far
    std::size_t total = 0;   // files to compare; 0 while the scan runs
    char sourceLetter = 0;   // the side scanned and read by this pass
    char targetLetter = 0;   // the side it writes into
};

// Everything the engine asks of whoever shows it: the windows, the command-line companion, the tests.
class SyncUserInterface {
public:
    virtual ~SyncUserInterface() = default;

    // The chosen folder of side 'A' or 'B', or an empty text when none is chosen.
    virtual std::string selectedPath(char folderLetter) = 0;
    // Modal; returns once the user has closed it.
    virtual void showWarning(const std::string& text) = 0;
    virtual void setBusyCursor(bool busy) = 0;
    virtual void ShowStatus(const std::string& text) = 0;

    virtual void clearJournal() = 0;
    virtual void showJournal() = 0;
    virtual void JournalAdd(const std::string& text) = 0;

    // Disables / enables every command that could start another run.
    virtual void lockCommands() = 0;
    virtual void unlockCommands() = 0;

    // Called after every file found and every file handled: dispatch pending events, then return.
    virtual void pumpMessages(const PassProgress& progress) = 0;
};
