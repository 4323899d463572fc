#pragma once

#include "SyncUserInterface.h"

#include <chrono>
#include <ostream>
#include <string>

// The engine's user interface on a terminal: journal lines on standard output, warnings on standard
// error, and, when standard error is a terminal, a progress line there that is erased at the end.
class CliUserInterface : public SyncUserInterface {
public:
    CliUserInterface(std::string folderA, std::string folderB, std::ostream& out, std::ostream& err, bool showProgress);

    std::string selectedPath(char folderLetter) override;
    void showWarning(const std::string& text) override;
    void setBusyCursor(bool busy) override;
    void ShowStatus(const std::string& text) override;
    void clearJournal() override {}
    void showJournal() override {}
    void JournalAdd(const std::string& text) override;
    void lockCommands() override {}
    void unlockCommands() override {}
    void pumpMessages(const PassProgress& progress) override;

private:
    void eraseProgress();

    std::string folderA;
    std::string folderB;
    std::ostream& out;
    std::ostream& err;
    bool showProgress;
    bool progressShown = false;
    std::chrono::steady_clock::time_point nextProgress{};
};
