/*
 * Stores what it is told in vectors that a test reads afterwards, except progress, which goes
 * straight to a callback when one is set. Clearing the journal empties both forms of its lines but
 * leaves the statuses and calls.
 */
#include "tests/support/RecordingUserInterface.h"

void RecordingUserInterface::setBusyCursor(bool on)
{
    busy = on;
    calls.push_back(on ? "busy on" : "busy off");
}

void RecordingUserInterface::ShowStatus(const std::string& text)
{
    statuses.push_back(text);
}

void RecordingUserInterface::clearJournal()
{
    journal.clear();
    lines.clear();
    calls.push_back("clearJournal");
}

void RecordingUserInterface::showJournal()
{
    calls.push_back("showJournal");
}

void RecordingUserInterface::JournalAdd(const JournalLine& line)
{
    journal.push_back(line.text);
    lines.push_back(line);
}

void RecordingUserInterface::reportProgress(const PassProgress& progress)
{
    if (onProgress) {
        onProgress(progress);
    }
}
