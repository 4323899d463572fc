#include "RecordingUserInterface.h"

std::string RecordingUserInterface::selectedPath(char folderLetter)
{
    return folderLetter == 'A' ? folderA : folderB;
}

void RecordingUserInterface::showWarning(const std::string& text)
{
    warnings.push_back(text);
}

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
    calls.push_back("clearJournal");
}

void RecordingUserInterface::showJournal()
{
    calls.push_back("showJournal");
}

void RecordingUserInterface::JournalAdd(const std::string& text)
{
    journal.push_back(text);
}

void RecordingUserInterface::lockCommands()
{
    commandsLocked = true;
    calls.push_back("lock");
}

void RecordingUserInterface::unlockCommands()
{
    commandsLocked = false;
    calls.push_back("unlock");
}

void RecordingUserInterface::pumpMessages(const PassProgress& progress)
{
    if (onPump) {
        onPump(progress);
    }
}
