#pragma once

#include "engine/SyncUserInterface.h"
#include "engine/TrashUsed.h"

#include <QWidget>

#include <memory>
#include <vector>

namespace Ui {
class TLogForm;
}
class JournalModel;
class MarkedLines;
class QMenu;

// The journal: one line per action of a run, with the folder it is about. A tool window of its owner,
// so it stays above it and is minimised with it; closing it only hides it.
class TLogForm : public QWidget {
    Q_OBJECT

public:
    explicit TLogForm(QWidget* owner);
    ~TLogForm() override;

    // Adds the lines at the end; the view follows them only while the user has it at the end.
    void JournalAdd(const std::vector<JournalLine>& lines);
    // Forgets the lines; those added next are about a run between these folders, as the user reads them.
    void clearJournal(const QString& folderA = {}, const QString& folderB = {});
    // Shows the window beside the main window's frame `main`, never over `keepClear`, the first time and
    // whenever it would cover it; where the user left it otherwise.
    void showJournal(const QRect& main, const QRect& keepClear);
    // During a run "Arrêter" stands in the place of "OK", and Escape does not close the window.
    void setRunning(bool running);
    // Says how many replaced versions the last run kept and in which trashes, with a way to see them (a menu of
    // them when there are several); nothing for 0. No trash named: the desktop's trash.
    void showKeptVersions(std::size_t count, const std::vector<TrashUsed>& trashes = {});
    // Offers to list what the exclusion rules left out of the last run, when they left anything out; the
    // list is asked for with excludedListRequested and added to the journal once.
    void offerExcludedList(bool offered);
    const JournalModel& lines() const { return *journal; }

signals:
    void excludedListRequested();
    void stopRequested();

protected:
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Button1Click();
    void StopButtonClick();
    void showMarkedOnly();
    void followPalette();
    void openTrash();
    void copySelectedLines() const;

    std::unique_ptr<Ui::TLogForm> ui;
    JournalModel* journal;
    MarkedLines* marked;
    QMenu* trashes;
    std::vector<TrashUsed> keptIn;
    bool placed = false;
    bool running = false;
};
