#pragma once

#include "SyncUserInterface.h"

#include <functional>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

class TForm1;
class TLogForm;

// The engine's user interface for a run on a worker thread. What the run shows is kept in order and
// applied on the window's thread when the window calls deliver(); journal lines travel in batches.
class WindowUserInterface : public SyncUserInterface {
public:
    WindowUserInterface(TForm1& form, TLogForm& journal);

    // Before a run starts: the folders it is to use, as the bytes of their paths.
    void prepareRun(std::string folderA, std::string folderB);
    // On the window's thread: applies what the run has shown since the last call.
    void deliver();
    // On the window's thread: how far the run had got at its last message pump.
    PassProgress progress() const;

    std::string selectedPath(char folderLetter) override;
    void showWarning(const std::string& text) override;
    void setBusyCursor(bool busy) override;
    void ShowStatus(const std::string& text) override;
    void clearJournal() override;
    void showJournal() override;
    void JournalAdd(const std::string& text) override;
    // The window locks its commands itself, from the click to the run's end, passes and gaps included.
    void lockCommands() override {}
    void unlockCommands() override {}
    void pumpMessages(const PassProgress& progress) override;

private:
    using Delivery = std::variant<std::vector<std::string>, std::function<void()>>;

    void post(std::function<void()> action);

    TForm1& form;
    TLogForm& journal;
    std::string folderA;
    std::string folderB;
    mutable std::mutex mutex;
    std::vector<Delivery> pending;
    PassProgress lastProgress;
};
