#pragma once

#include "engine/SyncUserInterface.h"

#include <functional>
#include <string>
#include <vector>

// Remembers what the engine asked of the user interface, in order.
class RecordingUserInterface : public SyncUserInterface {
public:
    std::vector<std::string> journal;
    // The same lines with what they are about.
    std::vector<JournalLine> lines;
    std::vector<std::string> statuses;
    // Every call but the journal lines and the progress, by name: "showJournal", "busy on", …
    std::vector<std::string> calls;
    bool busy = false;
    // Runs with each progress report, on the run's thread, in the middle of a pass.
    std::function<void(const PassProgress&)> onProgress;

    void setBusyCursor(bool on) override;
    void ShowStatus(const std::string& text) override;
    void clearJournal() override;
    void showJournal() override;
    void JournalAdd(const JournalLine& line) override;
    void reportProgress(const PassProgress& progress) override;
};
