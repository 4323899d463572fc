#pragma once

#include "SyncUserInterface.h"

#include <functional>
#include <string>
#include <vector>

// Remembers what the engine asked of the user interface, in order.
class RecordingUserInterface : public SyncUserInterface {
public:
    std::string folderA;
    std::string folderB;

    std::vector<std::string> journal;
    std::vector<std::string> warnings;
    std::vector<std::string> statuses;
    // Every call but the journal lines and the pump, by name: "lock", "showJournal", "busy on", …
    std::vector<std::string> calls;
    bool commandsLocked = false;
    bool busy = false;
    // Runs inside the pump, as an event dispatched during a pass would.
    std::function<void(const PassProgress&)> onPump;

    std::string selectedPath(char folderLetter) override;
    void showWarning(const std::string& text) override;
    void setBusyCursor(bool on) override;
    void ShowStatus(const std::string& text) override;
    void clearJournal() override;
    void showJournal() override;
    void JournalAdd(const std::string& text) override;
    void lockCommands() override;
    void unlockCommands() override;
    void pumpMessages(const PassProgress& progress) override;
};
