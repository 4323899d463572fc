#include "WindowUserInterface.h"
#include "MessageBox.h"
#include "Unit1.h"
#include "slogform.h"

#include <QApplication>
#include <QFile>

namespace {

// Dispatching events costs far more than handling an unchanged file; a few times per frame keeps the
// windows as lively as dispatching after every file would.
constexpr qint64 pumpIntervalMs = 5;

} // namespace

WindowUserInterface::WindowUserInterface(TForm1& form, TLogForm& journal)
    : form(form)
    , journal(journal)
{
}

std::string WindowUserInterface::selectedPath(char folderLetter)
{
    return QFile::encodeName(form.Selection(folderLetter)).toStdString();
}

void WindowUserInterface::showWarning(const std::string& text)
{
    ShowWarningBox(QString::fromStdString(text), &form);
}

void WindowUserInterface::setBusyCursor(bool busy)
{
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void WindowUserInterface::ShowStatus(const std::string& text)
{
    form.ShowStatus(QString::fromStdString(text));
}

void WindowUserInterface::clearJournal()
{
    journal.clearJournal();
}

void WindowUserInterface::showJournal()
{
    journal.showJournal();
}

void WindowUserInterface::JournalAdd(const std::string& text)
{
    journal.JournalAdd(QString::fromStdString(text));
}

void WindowUserInterface::lockCommands()
{
    form.setCommandsEnabled(false);
    journal.setCommandsEnabled(false);
    // The first files of a pass are followed by a dispatch, so the locked commands are drawn at once.
    sincePump.invalidate();
}

void WindowUserInterface::unlockCommands()
{
    journal.setCommandsEnabled(true);
    form.setCommandsEnabled(true);
}

void WindowUserInterface::pumpMessages(const PassProgress&)
{
    if (sincePump.isValid() && !sincePump.hasExpired(pumpIntervalMs)) {
        return;
    }
    QCoreApplication::processEvents();
    sincePump.start();
}
