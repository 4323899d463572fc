#include "ui/Unit1.h"
#include "engine/JournalText.h"
#include "run/PairExclusions.h"
#include "ui/CommandLine.h"
#include "ui/ConfirmationChoice.h"
#include "ui/ExclusionsDialog.h"
#include "ui/FolderTreeView.h"
#include "ui/MessageBox.h"
#include "ui/PreviewText.h"
#include "ui/ProgressText.h"
#include "ui/Readability.h"
#include "ui/RunConfirmation.h"
#include "ui/SystemPath.h"
#include "ui/TrashAndJournals.h"
#include "ui/slogform.h"
#include "ui_Unit1.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QThread>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <utility>

namespace {

// Journal lines reach the window at most this often; a view that takes them one by one would spend
// far more than the run on them.
constexpr int deliveryIntervalMs = 50;
constexpr qint64 progressIntervalMs = 100;

const QString geometryKey = QStringLiteral("fenetres/principale");

QString SettingKey(char folderLetter)
{
    return QStringLiteral("dossiers/%1").arg(QChar::fromLatin1(folderLetter));
}

QString Shown(const QByteArray& path)
{
    return QString::fromUtf8(VisibleText(path.toStdString()));
}

QString NothingCopied()
{
    return QStringLiteral("Rien n'a été copié.");
}

} // namespace

TForm1::TForm1(QWidget* parent, std::unique_ptr<PairStore> store)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TForm1>())
    , LogForm(new TLogForm(this))
    , windowUi(
          *LogForm, [this](const QString& text) { ShowStatus(text); }, [this] { showJournal(); })
    , pairStores(std::move(store))
{
    ui->setupUi(this);
    followFont();
    // However large the desktop's font, the buttons are as wide as their texts.
    setMinimumSize(minimumSize().expandedTo(layout()->totalMinimumSize()));
    addJournalCommands();
    connect(ui->Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(ui->exclusionsButton, &QPushButton::clicked, this, &TForm1::editExclusions);
    connect(LogForm, &TLogForm::excludedListRequested, this, &TForm1::listExcluded);
    ui->cancelPreview->hide();
    ui->cancelPreview->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(ui->cancelPreview, &QPushButton::clicked, this, &TForm1::requestStop);
    for (const char letter : {'A', 'B'}) {
        connect(tree(letter), &FolderTreeView::choiceChanged, this,
                [this, letter](bool byUser) { choiceChanged(letter, byUser); });
        // Both trees show the same folders: a rename in one moves a choice in the other too.
        for (FolderTreeView* other : {ui->tva, ui->tvb}) {
            connect(tree(letter), &FolderTreeView::folderRenamed, other, &FolderTreeView::followRename);
        }
    }
    connect(LogForm, &TLogForm::stopRequested, this, &TForm1::requestStop);
    deliveryTimer.setInterval(deliveryIntervalMs);
    connect(&deliveryTimer, &QTimer::timeout, this, &TForm1::deliverRun);
    FormCreate();
}

TForm1::~TForm1()
{
    // Only when the program is ended from outside during a run: the run must not outlive its windows.
    if (worker != nullptr) {
        requestStop();
        worker->wait();
    }
    *listingStop = true;
    for (QThread* lister : findChildren<QThread*>(QStringLiteral("lister"))) {
        lister->wait();
    }
}

QByteArray TForm1::Selection(char folderLetter) const
{
    return tree(folderLetter)->choice();
}

void TForm1::choose(char folderLetter, const QByteArray& path)
{
    tree(folderLetter)->choose(path);
}

void TForm1::chooseGiven(char folderLetter, const QByteArray& typed)
{
    const QByteArray path = AbsoluteFolder(typed);
    if (FolderTreeView::isFolder(path)) {
        choose(folderLetter, path);
        return;
    }
    std::error_code error;
    QString text = std::filesystem::exists(FileSystemPath(path), error)
                       ? QStringLiteral("Répertoire %1 : %2 n'est pas un répertoire.")
                             .arg(QChar::fromLatin1(folderLetter), Shown(path))
                       : QString::fromStdString(MissingFolderText(folderLetter, path.toStdString()));
    if (!Selection(folderLetter).isEmpty()) {
        text += QStringLiteral("\nLe dossier choisi auparavant reste choisi : %1").arg(Shown(Selection(folderLetter)));
    }
    ShowWarningBox(text, this);
}

void TForm1::showJournal()
{
    // Laid out even before it shows, to know where its status line is.
    layout()->activate();
    const QRect frame = frameGeometry();
    const QRect keepClear(QPoint(frame.left(), ui->Label3->mapToGlobal(QPoint(0, 0)).y()), frame.bottomRight());
    LogForm->showJournal(frame, keepClear);
}

void TForm1::ShowStatus(const QString& text)
{
    ui->Label3->setFullText(text);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // The run stops after the file in hand; the window closes once it has.
    if (worker != nullptr) {
        closeRequested = true;
        requestStop();
        event->ignore();
        return;
    }
    QSettings().setValue(geometryKey, saveGeometry());
    // A tool window stays open when its owner closes; closed, it keeps its own size for next time.
    LogForm->close();
    QWidget::closeEvent(event);
}

void TForm1::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        followFont();
    }
}

// The headings above the trees stand out from the desktop's font, whatever its size.
void TForm1::followFont()
{
    for (QLabel* heading : {ui->Label1, ui->Label2}) {
        heading->setFont(HeadingFont(font(), 2));
    }
}

void TForm1::FormCreate()
{
    setWindowTitle(QCoreApplication::applicationName());
    setGeometry(QStyle::alignedRect(layoutDirection(), Qt::AlignCenter, size(), screen()->availableGeometry()));
    const QSettings settings;
    // As the user left it last time; centred the first time.
    restoreGeometry(settings.value(geometryKey).toByteArray());
    ShowStatus(QString());
    for (const char letter : {'A', 'B'}) {
        choiceChanged(letter, false);
    }
    for (const char letter : {'A', 'B'}) {
        const QByteArray remembered = settings.value(SettingKey(letter)).toByteArray();
        if (!remembered.isEmpty() && FolderTreeView::isFolder(remembered)) {
            choose(letter, remembered);
        }
    }
}

void TForm1::Button1Click()
{
    SyncFolders(SynchroniseBoth);
}

void TForm1::Button2Click()
{
    SyncFolders(UpdateAFromB);
}

void TForm1::Button3Click()
{
    SyncFolders(UpdateBFromA);
}

void TForm1::choiceChanged(char folderLetter, bool byUser)
{
    const QByteArray& path = Selection(folderLetter);
    if (!path.isEmpty()) {
        QSettings().setValue(SettingKey(folderLetter), path);
    }
    (folderLetter == 'A' ? ui->pathA : ui->pathB)
        ->setFullText(path.isEmpty() ? QStringLiteral("Aucun dossier choisi") : Shown(path));
    if (byUser) {
        statusSide = folderLetter;
    }
    if (statusSide == folderLetter) {
        ShowStatus(Shown(path));
    }
    updateAskAgain();
    updateExclusionsButton();
}

// Rules that cannot be read or understood stop the command: a run must leave out what the user wrote, no less.
bool TForm1::readExclusions()
{
    try {
        runExclusions = PairExclusions(runFolderA.toStdString(), runFolderB.toStdString());
    } catch (const std::exception& error) {
        ShowWarningBox(QString::fromUtf8(error.what()), this);
        showFinalStatus(NothingCopied());
        return false;
    }
    return true;
}

// The run only counted what it left out: the list walks its sources again, off the window's thread.
void TForm1::listExcluded()
{
    auto lines = std::make_shared<std::vector<JournalLine>>();
    QThread* lister =
        QThread::create([run = leftOutRun, stop = listingStop, lines] { *lines = ExcludedLines(run, *stop); });
    lister->setObjectName(QStringLiteral("lister"));
    lister->setParent(this);
    connect(lister, &QThread::finished, this, [this, lister, lines] {
        lister->deleteLater();
        LogForm->JournalAdd(*lines);
    });
    lister->start();
}

void TForm1::editExclusions()
{
    auto* dialog = new ExclusionsDialog(Selection('A'), Selection('B'), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// The rules belong to a pair: there is none to edit until both folders are chosen, nor while a command uses them.
void TForm1::updateExclusionsButton()
{
    ui->exclusionsButton->setEnabled(!busy && !Selection('A').isEmpty() && !Selection('B').isEmpty());
}

void TForm1::SyncFolders(SyncMode mode)
{
    if (worker != nullptr) {
        return;
    }
    runMode = mode;
    runFolderA = Selection('A');
    runFolderB = Selection('B');
    setBusy(true);
    if (!readExclusions()) {
        endCommand();
        return;
    }
    if (ConfirmationWanted(runFolderA, runFolderB)) {
        startPreview();
    } else {
        startRun();
    }
}

// The run itself over file services that write nothing, with a front that keeps no journal: its lines
// tell of copies that were not made, and belong neither in the journal window nor in the kept journals.
void TForm1::startPreview()
{
    previewing = true;
    previewUi.prepareRun();
    ui->cancelPreview->setEnabled(true);
    ui->cancelPreview->show();
    // It reads the memory only: a damaged one is set aside by the run, which then says so. A pair to be
    // forgotten is looked at as the first run it will be.
    assembly = std::make_unique<RunAssembly>(previewUi, RunOptions{.dryRun = true, .targetsMustExist = true},
                                             forgetBeforeRun ? nullptr : &pairStores.forRun(true));
    assembly->engine().setExclusions(runExclusions);
    startWorker(&TForm1::endPreview);
}

void TForm1::startRun(std::optional<std::vector<PassSummary>> announced)
{
    announcement = std::move(announced);
    if (std::exchange(forgetBeforeRun, false) && !forgetPair()) {
        showFinalStatus(NothingCopied());
        endCommand();
        return;
    }
    windowUi.prepareRun(Shown(runFolderA), Shown(runFolderB));
    remaining = {};
    LogForm->setRunning(true);
    assembly = std::make_unique<RunAssembly>(windowUi, RunOptions{.targetsMustExist = true}, &pairStores.forRun(false));
    assembly->engine().setExclusions(runExclusions);
    startWorker(&TForm1::endRun);
}

// The run is given its folders as they were when the command was pressed and never waits for the window:
// a refusal comes back in its outcome and is shown once the run has ended.
void TForm1::startWorker(void (TForm1::*ended)())
{
    sinceProgress.invalidate();
    stopAsked = false;
    worker =
        QThread::create([this, mode = runMode, folderA = runFolderA.toStdString(), folderB = runFolderB.toStdString()] {
            outcome = assembly->engine().SyncFolders(mode, folderA, folderB);
        });
    connect(worker, &QThread::finished, this, ended);
    worker->start();
    deliveryTimer.start();
}

void TForm1::stopWorker()
{
    deliveryTimer.stop();
    worker->deleteLater();
    worker = nullptr;
    assembly.reset();
}

void TForm1::requestStop()
{
    if (assembly) {
        assembly->engine().requestStop();
        stopAsked = true;
        ShowStatus(QStringLiteral("Arrêt en cours…"));
    }
    ui->cancelPreview->setEnabled(false);
}

// Progress first: a completion text delivered after it replaces it.
void TForm1::deliverRun()
{
    // Once a stop is asked, the progress would hide that the run is stopping, which may take a while.
    if (!stopAsked && (!sinceProgress.isValid() || sinceProgress.hasExpired(progressIntervalMs))) {
        const PassProgress progress = previewing ? previewUi.progress() : windowUi.progress();
        if (progress.sourceLetter != 0) {
            ShowStatus(previewing ? PreviewProgressText(progress) : runProgressText(progress));
            statusSide = 0;
            sinceProgress.start();
        }
    }
    if (!previewing) {
        windowUi.deliver();
    }
}

// Counted against what the box announced, when it was shown: the user agreed to those copies.
QString TForm1::runProgressText(const PassProgress& progress)
{
    const std::optional<AnnouncedCopies> announced =
        announcement ? std::optional(AnnouncementFor(*announcement, progress)) : std::nullopt;
    return ProgressText(progress, remaining.estimate(progress, RemainingTime::Clock::now(), announced), announced);
}

void TForm1::endPreview()
{
    stopWorker();
    previewing = false;
    ui->cancelPreview->hide();
    if (!outcome.refusal.empty()) {
        if (answerRefusal()) {
            startPreview();
            return;
        }
    } else if (outcome.clockShifted && !closeRequested) {
        if (askToForgetForClock(previewUi.runError())) {
            startPreview();
            return;
        }
        showFinalStatus(NothingCopied());
    } else if (outcome.interrupted || closeRequested) {
        if (const QString error = previewUi.runError(); !error.isEmpty()) {
            ShowWarningBox(error, this);
        }
        showFinalStatus(NothingCopied());
    } else {
        confirm();
        return;
    }
    endCommand();
}

// Asked without waiting for the answer: the window goes on drawing itself and its trees meanwhile.
void TForm1::confirm()
{
    auto* box = new RunConfirmation(commandButton(runMode)->text().remove(u'&'), runMode, Shown(runFolderA),
                                    Shown(runFolderB), outcome, previewUi.conflicts(), this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The look ahead's progress is over: the box says what comes next.
    showFinalStatus(QString());
    connect(box, &QDialog::finished, this,
            [this, box, hasWork = RunConfirmation::hasWork(outcome), status = previewUi.status(),
             announced = outcome.passes](int answer) {
                if (answer == QDialog::Accepted && !box->askAgain()) {
                    SetConfirmationWanted(runFolderA, runFolderB, false);
                    updateAskAgain();
                }
                if (answer == QDialog::Accepted && hasWork) {
                    startRun(announced);
                    return;
                }
                // With nothing to copy, the run would have ended with the same words.
                showFinalStatus(hasWork ? NothingCopied() : status);
                endCommand();
            });
    box->open();
}

void TForm1::endRun()
{
    stopWorker();
    windowUi.deliver();
    // A clock stop after a first pass that wrote: the journal has its line.
    const bool runAgain = outcome.refusal.empty()
                              ? outcome.clockShifted && !closeRequested && askToForgetForClock(QString())
                              : answerRefusal();
    // Every version this window's runs replace is kept.
    LogForm->showKeptVersions(outcome.replacements(), outcome.trashes);
    leftOutRun = {runMode, runFolderA.toStdString(), runFolderB.toStdString(), runExclusions};
    LogForm->offerExcludedList(std::any_of(outcome.passes.begin(), outcome.passes.end(), [](const PassSummary& pass) {
        return pass.excludedFolders + pass.excludedFiles > 0;
    }));
    LogForm->setRunning(false);
    if (runAgain) {
        startRun();
        return;
    }
    // Stopped by the clock before any copy, and left so: the run itself only said it was stopped.
    if (outcome.clockShifted && !outcome.wroteAnything()) {
        showFinalStatus(NothingCopied());
    }
    endCommand();
}

// Shows why the run did not start. A folder emptied since the last run may have been emptied on purpose:
// the user may forget the pair, and the command is then to start again, as the pair's first run. The pair is
// forgotten only as that run starts: a box cancelled before it leaves the memory as it was.
bool TForm1::answerRefusal()
{
    const QString refusal = QString::fromStdString(outcome.refusal);
    if (outcome.emptiedFolder == 0) {
        ShowWarningBox(refusal, this);
        // Gone since it was chosen, before the tree could notice: it is no longer offered.
        const char missing = outcome.missingFolder;
        if (missing != 0 && Selection(missing) == (missing == 'A' ? runFolderA : runFolderB)) {
            tree(missing)->dropChoice();
        }
        return false;
    }
    if (askToForget(refusal, QStringLiteral("Un disque non branché ? Annulez. Un dossier vidé exprès ? Oubliez la "
                                            "paire : la synchronisation repartira comme la première fois."))) {
        return true;
    }
    showFinalStatus(NothingCopied());
    return false;
}

// A whole side moved in time may be a clock, or files really edited alike: only the user knows.
bool TForm1::askToForgetForClock(const QString& line)
{
    return askToForget(line.isEmpty() ? QStringLiteral("Tous les fichiers d'un côté semblent décalés dans le temps "
                                                       "depuis la dernière synchronisation (changement d'heure ou "
                                                       "de fuseau) : rien n'a été copié depuis ce côté.")
                                      : line,
                       QStringLiteral("L'heure ou le fuseau de l'ordinateur a changé ? Annulez et corrigez-les. "
                                      "Ces fichiers ont bien été modifiés ? Oubliez la paire : la synchronisation "
                                      "repartira comme la première fois."));
}

bool TForm1::askToForget(const QString& text, const QString& advice)
{
    forgetBeforeRun = AskToForgetPair(text, advice, this);
    return forgetBeforeRun;
}

bool TForm1::forgetPair()
{
    try {
        ForgetPair(pairStores.forRun(false), runFolderA.toStdString(), runFolderB.toStdString());
    } catch (const std::exception& error) {
        ShowWarningBox(QStringLiteral("Impossible d'oublier la paire : %1").arg(QString::fromUtf8(error.what())), this);
        return false;
    }
    return true;
}

void TForm1::endCommand()
{
    forgetBeforeRun = false;
    setBusy(false);
    emit runFinished();
    if (closeRequested) {
        close();
    }
}

void TForm1::showFinalStatus(const QString& text)
{
    ShowStatus(text);
    statusSide = 0;
}

// From the look ahead to the end of the run, through the box: the pair shown is the pair the run was given.
void TForm1::setBusy(bool isBusy)
{
    busy = isBusy;
    updateExclusionsButton();
    for (QPushButton* button : {ui->Button1, ui->Button2, ui->Button3}) {
        button->setEnabled(!busy);
    }
    for (const char letter : {'A', 'B'}) {
        tree(letter)->setChoiceLocked(busy);
    }
}

// Reached from the button beside the status line, its menu, the status line's own menu and Ctrl+J.
void TForm1::addJournalCommands()
{
    auto* journal = new QAction(QStringLiteral("&Journal"), this);
    journal->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));
    connect(journal, &QAction::triggered, this, &TForm1::showJournal);
    auto* previous = new QAction(QStringLiteral("Journaux &précédents…"), this);
    connect(previous, &QAction::triggered, this, [this] { OpenKeptJournals(this); });
    addActions({journal, previous});
    askAgain = new QAction(QStringLiteral("Demander à &nouveau avant de copier entre ces deux dossiers"), this);
    connect(askAgain, &QAction::triggered, this, [this] {
        SetConfirmationWanted(Selection('A'), Selection('B'), true);
        updateAskAgain();
    });
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("journalMenu"));
    menu->addActions({journal, previous, askAgain});
    // A button of its own, whose menu opens without waiting: a menu on the Journal button would be the
    // first thing a screen reader's press does, and its loop would keep the reader waiting.
    connect(ui->journalMenuButton, &QToolButton::clicked, menu, [this, menu] {
        menu->popup(ui->journalMenuButton->mapToGlobal(ui->journalMenuButton->rect().bottomLeft()));
    });
    connect(ui->journalButton, &QToolButton::clicked, this, &TForm1::showJournal);
    ui->Label3->addActions({journal, previous, askAgain});
    ui->Label3->setContextMenuPolicy(Qt::ActionsContextMenu);
}

// Offered only where the user said not to ask.
void TForm1::updateAskAgain()
{
    if (askAgain != nullptr) {
        askAgain->setEnabled(!ConfirmationWanted(Selection('A'), Selection('B')));
    }
}

QPushButton* TForm1::commandButton(SyncMode mode) const
{
    switch (mode) {
    case UpdateBFromA:
        return ui->Button3;
    case UpdateAFromB:
        return ui->Button2;
    case SynchroniseBoth:
        break;
    }
    return ui->Button1;
}

FolderTreeView* TForm1::tree(char folderLetter) const
{
    return folderLetter == 'A' ? ui->tva : ui->tvb;
}
