#pragma once

#include "SyncUserInterface.h"

#include <QElapsedTimer>

class TForm1;
class TLogForm;

// The engine's user interface on the two windows.
class WindowUserInterface : public SyncUserInterface {
public:
    WindowUserInterface(TForm1& form, TLogForm& journal);

    std::string selectedPath(char folderLetter) override;
    void showWarning(const std::string& text) override;
    void setBusyCursor(bool busy) override;
    void ShowStatus(const std::string& text) override;
    void clearJournal() override;
    void showJournal() override;
    void JournalAdd(const std::string& text) override;
    void lockCommands() override;
    void unlockCommands() override;
    void pumpMessages(const PassProgress& progress) override;

private:
    TForm1& form;
    TLogForm& journal;
    QElapsedTimer sincePump;
};
