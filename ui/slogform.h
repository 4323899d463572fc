#pragma once

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace Ui {
class TLogForm;
}
class JournalModel;

// The journal: one line per action of a run. A tool window of its owner, so it stays above it and is
// minimised with it; closing it only hides it.
class TLogForm : public QWidget {
    Q_OBJECT

public:
    explicit TLogForm(QWidget* owner);
    ~TLogForm() override;

    // Adds the lines at the end; the view follows them only while the user has it at the end.
    void JournalAdd(const std::vector<std::string>& lines);
    void clearJournal();
    // Shows the window, in the middle of the screen the first time and where the user left it later.
    void showJournal();
    // During a run "Arrêter" stands in the place of "OK".
    void setRunning(bool running);
    const JournalModel& lines() const { return *journal; }

signals:
    void stopRequested();

private:
    void Button1Click();
    void StopButtonClick();
    void copySelectedLines() const;

    std::unique_ptr<Ui::TLogForm> ui;
    JournalModel* journal;
    bool placed = false;
};
