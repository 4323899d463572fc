#pragma once

#include "engine/SyncUserInterface.h"

#include <QString>
#include <QStringList>

#include <mutex>

// The front of the look ahead before a run: it keeps the progress for the status line, the run's last
// word and its conflicts, and nothing else of its journal, which tells of copies that have not been made.
class PreviewUserInterface : public SyncUserInterface {
public:
    // Before a look ahead starts: forgets the last one.
    void prepareRun();
    // On the window's thread: how far it had got when it last reported it.
    PassProgress progress() const;
    // The status a run would end with; its line about a run-wide error, when it had one.
    QString status() const;
    QString runError() const;
    // Its lines about files changed on both sides since the last run, for the user to see before the run.
    QStringList conflicts() const;

    void setBusyCursor(bool) override {}
    void ShowStatus(const std::string& text) override;
    void clearJournal() override {}
    void showJournal() override {}
    void JournalAdd(const JournalLine& line) override;
    void reportProgress(const PassProgress& progress) override;

private:
    mutable std::mutex mutex;
    PassProgress lastProgress;
    QString lastStatus;
    QString lastRunError;
    QStringList conflictLines;
};
