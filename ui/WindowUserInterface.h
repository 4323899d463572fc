#pragma once

#include "engine/SyncUserInterface.h"

#include <QString>

#include <functional>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

class TLogForm;

// The engine's user interface for a run on a worker thread. What the run shows is kept in order and
// applied on the window's thread when the window calls deliver(); journal lines travel in batches.
class WindowUserInterface : public SyncUserInterface {
public:
    // The window's status line and the showing of its journal are reached through `showStatus` and
    // `showJournal`, called from deliver(), so that this front knows nothing else of its window.
    WindowUserInterface(TLogForm& journal, std::function<void(const QString&)> showStatus,
                        std::function<void()> showJournal);

    // Before a run starts: forgets the last run's progress; the run's journal will be about these folders.
    void prepareRun(const QString& folderA, const QString& folderB);
    // On the window's thread: applies what the run has shown since the last call.
    void deliver();
    // On the window's thread: how far the run had got when it last reported it.
    PassProgress progress() const;

    void setBusyCursor(bool busy) override;
    void ShowStatus(const std::string& text) override;
    void clearJournal() override;
    void showJournal() override;
    void JournalAdd(const JournalLine& line) override;
    void reportProgress(const PassProgress& progress) override;

private:
    using Delivery = std::variant<std::vector<JournalLine>, std::function<void()>>;

    void post(std::function<void()> action);

    TLogForm& journal;
    const std::function<void(const QString&)> showWindowStatus;
    const std::function<void()> showWindowJournal;
    mutable std::mutex mutex;
    std::vector<Delivery> pending;
    PassProgress lastProgress;
    QString runFolderA;
    QString runFolderB;
};
