#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class TLogForm;
}

// The journal: one line per action of a run. A tool window of its owner, so it stays above it and is
// minimised with it; closing it only hides it.
class TLogForm : public QWidget {
    Q_OBJECT

public:
    explicit TLogForm(QWidget* owner);
    ~TLogForm() override;

    void JournalAdd(const QString& text);
    void clearJournal();
    // Shows the window, in the middle of the screen the first time and where the user left it later.
    void showJournal();
    void setCommandsEnabled(bool enabled);

private:
    void Button1Click();

    std::unique_ptr<Ui::TLogForm> ui;
    bool placed = false;
};
