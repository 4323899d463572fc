#include "ui/PreviewUserInterface.h"

void PreviewUserInterface::prepareRun()
{
    const std::lock_guard lock(mutex);
    lastProgress = {};
    lastStatus.clear();
    lastRunError.clear();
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

void PreviewUserInterface::ShowStatus(const std::string& text)
{
    const std::lock_guard lock(mutex);
    lastStatus = QString::fromStdString(text);
}

void PreviewUserInterface::JournalAdd(const JournalLine& line)
{
    if (line.side == 0 && line.isFailure) {
        const std::lock_guard lock(mutex);
        lastRunError = QString::fromStdString(line.text);
    }
}

void PreviewUserInterface::reportProgress(const PassProgress& progress)
{
    const std::lock_guard lock(mutex);
    lastProgress = progress;
}
