/*
 * Carries what a run shows from its worker thread to the window's. Calls made by the run become
 * entries in one queue guarded by a mutex, and deliver() empties that queue in order on the
 * window's thread. Progress stays out of the queue, as a single value that progress() reads
 * whenever the window wants it. prepareRun() has to come before the run starts.
 */
#include "ui/WindowUserInterface.h"
#include "ui/slogform.h"

#include <QApplication>

WindowUserInterface::WindowUserInterface(TLogForm& journal, std::function<void(const QString&)> showStatus,
                                         std::function<void()> showJournal)
    : journal(journal)
    , showWindowStatus(std::move(showStatus))
    , showWindowJournal(std::move(showJournal))
{
}

void WindowUserInterface::prepareRun(const QString& folderA, const QString& folderB)
{
    const std::lock_guard lock(mutex);
    lastProgress = {};
    runFolderA = folderA;
    runFolderB = folderB;
}

void WindowUserInterface::deliver()
{
    std::vector<Delivery> delivered;
    {
        const std::lock_guard lock(mutex);
        // Swapped out so that the lock is free while the entries are applied: the run can go on
        // queuing, and an action that comes back here does not deadlock.
        delivered.swap(pending);
    }
    for (const Delivery& delivery : delivered) {
        if (const auto* lines = std::get_if<std::vector<JournalLine>>(&delivery)) {
            journal.JournalAdd(*lines);
        } else {
            std::get<std::function<void()>>(delivery)();
        }
    }
}

PassProgress WindowUserInterface::progress() const
{
    const std::lock_guard lock(mutex);
    return lastProgress;
}

void WindowUserInterface::setBusyCursor(bool busy)
{
    post([busy] {
        if (busy) {
            // The arrow stays: the windows answer while the run goes on.
            QApplication::setOverrideCursor(Qt::BusyCursor);
        } else {
            QApplication::restoreOverrideCursor();
        }
    });
}

void WindowUserInterface::ShowStatus(const std::string& text)
{
    const std::lock_guard lock(mutex);
    // The run's last word: no progress may be shown over it.
    lastProgress = {};
    pending.emplace_back([this, status = QString::fromStdString(text)] { showWindowStatus(status); });
}

void WindowUserInterface::clearJournal()
{
    // The folders are copied into the entry, so a later prepareRun() cannot change what it shows.
    post([this, folderA = runFolderA, folderB = runFolderB] { journal.clearJournal(folderA, folderB); });
}

void WindowUserInterface::showJournal()
{
    post([this] { showWindowJournal(); });
}

void WindowUserInterface::JournalAdd(const JournalLine& line)
{
    const std::lock_guard lock(mutex);
    // A line joins the last batch only if nothing was queued after it: line, line, status, line
    // makes three entries.
    if (pending.empty() || !std::holds_alternative<std::vector<JournalLine>>(pending.back())) {
        pending.emplace_back(std::vector<JournalLine>());
    }
    std::get<std::vector<JournalLine>>(pending.back()).push_back(line);
}

void WindowUserInterface::reportProgress(const PassProgress& progress)
{
    const std::lock_guard lock(mutex);
    // Overwritten, not queued: of three reports between two reads, the window sees the third.
    lastProgress = progress;
}

void WindowUserInterface::post(std::function<void()> action)
{
    const std::lock_guard lock(mutex);
    pending.emplace_back(std::move(action));
}
