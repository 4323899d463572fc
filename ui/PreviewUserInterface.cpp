/*
 * Holds what a look ahead last reported, in fields guarded by one mutex, so that the engine can
 * write through the overrides while the window reads through the getters. A getter returns a copy
 * made under the lock, which later reports do not touch. prepareRun has to come before each look
 * ahead, since conflict lines otherwise pile up.
 */
#include "ui/PreviewUserInterface.h"

void PreviewUserInterface::prepareRun()
{
    const std::lock_guard lock(mutex);
    lastProgress = {};
    lastStatus.clear();
    lastRunError.clear();
    conflictLines.clear();
}

PassProgress PreviewUserInterface::progress() const
{
    const std::lock_guard lock(mutex);
    return lastProgress;
}

QString PreviewUserInterface::status() const
{
    const std::lock_guard lock(mutex);
    return lastStatus;
}

QString PreviewUserInterface::runError() const
{
    const std::lock_guard lock(mutex);
    return lastRunError;
}

QStringList PreviewUserInterface::conflicts() const
{
    const std::lock_guard lock(mutex);
    return conflictLines;
}

void PreviewUserInterface::ShowStatus(const std::string& text)
{
    const std::lock_guard lock(mutex);
    lastStatus = QString::fromStdString(text);
}

void PreviewUserInterface::JournalAdd(const JournalLine& line)
{
    // Side 0 marks a failure of the whole run; a later one replaces it, whereas conflicts add up.
    if (line.side == 0 && line.isFailure) {
        const std::lock_guard lock(mutex);
        lastRunError = QString::fromStdString(line.text);
    }
    if (line.isConflict) {
        const std::lock_guard lock(mutex);
        conflictLines << QString::fromStdString(line.text);
    }
}

void PreviewUserInterface::reportProgress(const PassProgress& progress)
{
    const std::lock_guard lock(mutex);
    lastProgress = progress;
}
