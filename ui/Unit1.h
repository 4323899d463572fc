#pragma once

#include "PosixFileServices.h"
#include "SyncMode.h"
#include "WindowUserInterface.h"

#include <QWidget>

#include <memory>

namespace Ui {
class TForm1;
}
class TLogForm;

// The main window: the folder trees of A and B, the status line and the three commands.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The folder chosen in the tree of side 'A' or 'B'; empty when none is chosen.
    QString Selection(char folderLetter) const;
    void ShowStatus(const QString& text);
    void setCommandsEnabled(bool enabled);
    TLogForm& journal() const { return *LogForm; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void tvaClick();
    void tvbClick();
    void SyncFolders(SyncMode mode);

    std::unique_ptr<Ui::TForm1> ui;
    TLogForm* LogForm;
    PosixFileServices files;
    WindowUserInterface windowUi;
    bool running = false;
    bool closeRequested = false;
};
