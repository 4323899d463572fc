#pragma once

#include "engine/ExclusionRules.h"
#include "engine/PairStore.h"
#include "engine/RunOutcome.h"
#include "engine/SyncMode.h"
#include "run/PairStores.h"
#include "run/RunAssembly.h"
#include "ui/LeftOutWalk.h"
#include "ui/PreviewUserInterface.h"
#include "ui/RemainingTime.h"
#include "ui/WindowUserInterface.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace Ui {
class TForm1;
}
class FolderTreeView;
class QAction;
class QPushButton;
class QThread;
class TLogForm;

// The main window: the folder trees of A and B, the status line and the three commands. A command first
// works out what its run would do, writing nothing, and shows it for the user to start the run; either
// goes on a thread of its own, and what it shows reaches the windows a few times a second.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    // Keeps the memory of each pair of folders in `store`; by default in the user's state folder.
    explicit TForm1(QWidget* parent = nullptr, std::unique_ptr<PairStore> store = nullptr);
    ~TForm1() override;

    // The folder chosen on side 'A' or 'B', as the bytes of its path; empty when none is chosen.
    QByteArray Selection(char folderLetter) const;
    // Chooses a folder on side 'A' or 'B' as the user would, without showing it in the status line.
    void choose(char folderLetter, const QByteArray& path);
    // Chooses a folder given on the command line, made absolute; one that is not there, or not a folder,
    // is named in a warning and leaves the choice as it was.
    void chooseGiven(char folderLetter, const QByteArray& typed);
    // Shows the journal beside this window, where it covers neither the status line nor the buttons.
    void showJournal();
    void ShowStatus(const QString& text);
    TLogForm& journal() const { return *LogForm; }

signals:
    void runFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void FormCreate();
    void followFont();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void choiceChanged(char folderLetter, bool byUser);
    void addJournalCommands();
    void SyncFolders(SyncMode mode);
    bool readExclusions();
    void editExclusions();
    void updateExclusionsButton();
    void listExcluded();
    void startPreview();
    void startRun(std::optional<std::vector<PassSummary>> announced = std::nullopt);
    void startWorker(void (TForm1::*ended)());
    void stopWorker();
    void requestStop();
    void deliverRun();
    QString runProgressText(const PassProgress& progress);
    void endPreview();
    void confirm();
    bool answerRefusal();
    bool askToForgetForClock(const QString& line);
    bool askToForget(const QString& text, const QString& advice);
    bool forgetPair();
    void endRun();
    void endCommand();
    void showFinalStatus(const QString& text);
    void updateAskAgain();
    QPushButton* commandButton(SyncMode mode) const;
    void setBusy(bool isBusy);
    FolderTreeView* tree(char folderLetter) const;

    std::unique_ptr<Ui::TForm1> ui;
    TLogForm* LogForm;
    WindowUserInterface windowUi;
    PreviewUserInterface previewUi;
    QAction* askAgain = nullptr;
    // Read by each look ahead, written by each run; outlives the runs that use it.
    PairStores pairStores;
    // The look ahead or the run under way.
    std::unique_ptr<RunAssembly> assembly;
    QThread* worker = nullptr;
    bool previewing = false;
    // What the command under way runs, fixed when it is pressed: the run is the one that was shown.
    SyncMode runMode = UpdateBFromA;
    QByteArray runFolderA;
    QByteArray runFolderB;
    // The pair's rules, read once as the command is pressed: the look ahead and the run leave out the same.
    ExclusionRules runExclusions;
    // The last run, as the journal's list of what its rules left out walks it again.
    LeftOutRun leftOutRun;
    std::shared_ptr<std::atomic<bool>> listingStop = std::make_shared<std::atomic<bool>>(false);
    bool busy = false;
    // Written by the run's thread as it ends, read here once its end has arrived.
    RunOutcome outcome;
    QTimer deliveryTimer;
    QElapsedTimer sinceProgress;
    bool stopAsked = false;
    // The user chose to forget the pair: done as the command's run starts, not before.
    bool forgetBeforeRun = false;
    RemainingTime remaining;
    // What the box announced each pass of the run under way would copy; nothing for a run started without it.
    std::optional<std::vector<PassSummary>> announcement;
    // The side whose choice the status line shows, 0 once a run has written over it.
    char statusSide = 0;
    bool closeRequested = false;
};
