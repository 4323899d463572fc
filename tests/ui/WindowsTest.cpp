/*
 * Drives the real main window and journal on temporary folders and checks what a user would see
 * and what ends up on disk. A typical test fills the two sides, chooses them, presses a command,
 * lets an answerer deal with the box that appears, waits for the end of the run and compares
 * journal, status line and files. The window runs its commands beside the event loop, so tests
 * either wait for the signal that ends a run or look at the window while a store holds the run in
 * its commit. Settings, kept journals and trash live in a folder set up by main before the
 * application exists.
 */
#include "tests/ui/Windows.h"
#include "tests/support/ScratchMount.h"
#include "tests/support/ScriptedPairStore.h"
#include "tests/ui/ConfirmationAnswerer.h"
#include "tests/ui/FolderFixture.h"
#include "tests/ui/ModalBoxAnswerer.h"
#include "ui/Application.h"
#include "ui/ConfirmationChoice.h"
#include "ui/ElidedLabel.h"
#include "ui/FolderTreeView.h"
#include "ui/JournalModel.h"
#include "ui/MessageBox.h"
#include "ui/PreviewUserInterface.h"
#include "ui/ProgressText.h"
#include "ui/Readability.h"
#include "ui/RunConfirmation.h"
#include "ui/Unit1.h"
#include "ui/slogform.h"

#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>

namespace {

// Enough files for a run to be watched and stopped halfway on a fast machine.
constexpr int manyFiles = 20000;

// The journals kept of the runs so far.
QStringList KeptJournals()
{
    // The folder lies under the path that main puts into the environment, so it holds the journals
    // of this process alone. Tests compare the list before and after a command to show that no
    // journal was added. A folder not created yet gives an empty list.
    return QDir(qEnvironmentVariable("XDG_STATE_HOME") + "/dossaro/journal").entryList(QDir::Files);
}

// Each text the status line shows, once in a row, as a person watching it would see them.
struct StatusWatch {
    // Keeps a reference to the windows and reads them from a timer, so a watch must be declared
    // after its Windows and go before it. The timer needs a running event loop, which the waiting
    // for a run provides.
    explicit StatusWatch(const Windows& windows)
    {
        QObject::connect(&timer, &QTimer::timeout, [this, &windows] {
            // Repeats in a row are dropped, but a text that comes back later is kept: "", "x",
            // "x", "" is recorded as "", "x", "".
            if (shown.isEmpty() || shown.back() != windows.status()) {
                shown << windows.status();
            }
        });
        // A text that lasts less than 5 ms can fall between two looks, so a test must not require
        // a short-lived status to be seen.
        timer.start(5);
    }

    QStringList shown;
    QTimer timer;
};

// Copies of the files, with their times, into `to`: a run finds them up to date.
void CopyUpToDate(const QString& from, const QString& to, const QStringList& relativePaths)
{
    for (const QString& relativePath : relativePaths) {
        const std::filesystem::path source = QDir(from).filePath(relativePath).toStdString();
        const std::filesystem::path copy = QDir(to).filePath(relativePath).toStdString();
        // copy_file does not create the folders above its target.
        std::filesystem::create_directories(copy.parent_path());
        std::filesystem::copy_file(source, copy);
        // The copy would otherwise carry the time at which it was made, and the two sides would no
        // longer agree on it.
        std::filesystem::last_write_time(copy, std::filesystem::last_write_time(source));
    }
}

// Tables of rows are built before the temporary folders exist, so they write %A and %B for the two
// sides and the test fills them in. The list is taken by value: the replacing changes the copy and
// leaves the caller's lines alone.
QStringList Expanded(QStringList lines, const Windows& windows)
{
    return lines.replaceInStrings("%A", windows.folders.A()).replaceInStrings("%B", windows.folders.B());
}

// Every file below B is a whole copy of its source below A.
bool CopiesAreComplete(const Windows& windows, const QStringList& files)
{
    // Looks at the listed files and no others. A caller that passes what it found below B learns
    // that none of them is cut short, and must compare the counts itself to learn whether some are
    // missing.
    for (const QString& file : files) {
        QFile source(QDir(windows.folders.A()).filePath(file));
        QFile copy(QDir(windows.folders.B()).filePath(file));
        if (!source.open(QIODevice::ReadOnly) || !copy.open(QIODevice::ReadOnly) ||
            source.readAll() != copy.readAll()) {
            qWarning("%s is not a whole copy", qPrintable(file));
            return false;
        }
    }
    return true;
}

// Stands for the desktop: keeps the addresses it is asked to open.
class UrlRecorder : public QObject {
    Q_OBJECT

public:
    QStringList opened;

public slots:
    // Called by its name: QDesktopServices looks the method up as a slot, which is why the class
    // needs Q_OBJECT and why the name must match the one passed to setUrlHandler.
    void open(const QUrl& url) { opened << url.toString(); }
};

// A memory of pairs at which a run that writes waits, as it ends, until the test lets it go: the run is
// under way for as long as the test looks at the window.
class HeldPairStore : public ScriptedPairStore {
public:
    // Set on the thread of the run and read on the one of the test, hence atomic. Once it is true,
    // the run has reached its commit and stays there.
    std::atomic<bool> holding = false;

    // The wait returns at once if the release came first, because it sleeps only while the value
    // is still false. The order of holding and then waiting lets the test see that the run has
    // arrived before it decides to let it go.
    void commit(bool) override
    {
        holding = true;
        released.wait(false);
    }
    // Can be called more than once: tests call it themselves and again from a guard, for the case
    // where a check fails in between. It is not undone, so a later commit on the same store is not
    // held.
    void release()
    {
        released = true;
        released.notify_all();
    }

private:
    std::atomic<bool> released = false;
};

// What the window shows of the choice on side A, and what its tree offers, at one moment.
struct ChoiceOnA {
    // The path the form would run on, as bytes. It is read separately from the label and the
    // highlight below, so that a gesture which moves one of them without the others shows up.
    QByteArray choice;
    QString label;
    QStringList highlighted;
    QStringList offered;
    bool renameOpened = false;
};

// The commands the context menu of the folder's row offers.
QStringList OfferedOn(FolderTreeView* tree, const QModelIndex& index)
{
    QStringList offered;
    // Queued before the menu is asked for, because the menu runs an event loop of its own: the
    // lambda fires inside it, reads the entries and closes the menu, and the emit below can return
    // with the list filled.
    QTimer::singleShot(0, [&offered] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) {
            return;
        }
        for (const QAction* action : menu->actions()) {
            // Entries that are greyed out do not count as offered; a tree that is busy is
            // recognised by this list being shorter.
            if (action->isEnabled()) {
                offered << action->text();
            }
        }
        menu->close();
    });
    // Emitted by hand at the centre of the row, since the tree opens its menu in answer to this
    // signal. The point is in viewport coordinates, as visualRect gives it.
    emit tree->customContextMenuRequested(tree->visualRect(index).center());
    return offered;
}

// Reads the state first and only then tries the menu and the rename key, so that what those do to
// the tree cannot colour the reading. It works on whatever moment it is called in: from the hook
// of an open box, or while a run is held.
ChoiceOnA LookAtA(const Windows& windows)
{
    FolderTreeView* tree = windows.tree("tva");
    ChoiceOnA seen;
    seen.choice = windows.form.Selection('A');
    seen.label = windows.form.findChild<ElidedLabel*>("pathA")->fullText();
    for (const QModelIndex& index : tree->selectionModel()->selectedIndexes()) {
        seen.highlighted << windows.model("tva")->filePath(index);
    }
    seen.offered = OfferedOn(tree, windows.model("tva")->index(windows.folders.A()));
    QTest::keyClick(tree, Qt::Key_F2);
    // F2 opens an editor as a child of the tree when renaming is allowed. Escape gives the rename
    // up, so that looking leaves the folder's name unchanged.
    if (auto* editor = tree->findChild<QLineEdit*>(); editor && editor->isVisible()) {
        seen.renameOpened = true;
        QTest::keyClick(editor, Qt::Key_Escape);
    }
    return seen;
}

// A failure, a conflict and a line that went well, each about a folder of its own.
const std::vector<JournalLine> markedLines{
    {"Fichier a.txt copié dans B car il n'existait pas.", "Photos/", 'B', false},
    {"Échec de la copie du fichier b.txt dans B : Permission denied.", "Été/", 'B', true},
    {"Conflit : le fichier c.txt a changé des deux côtés depuis la dernière synchronisation.", "", 'A', false, true}};

QPalette DarkPalette()
{
    // The two colours are those of buttons and of the window; QPalette derives the other roles
    // from them, and those that matter for text on rows are then set one by one.
    QPalette dark(QColor(0x35, 0x35, 0x35), QColor(0x2a, 0x2a, 0x2a));
    // The journal's rows alternate between two backgrounds, so the second one must be dark as
    // well.
    dark.setColor(QPalette::AlternateBase, QColor(0x42, 0x42, 0x42));
    dark.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
    dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    return dark;
}

// The desktop's font at `pointSize`, 0 for as it is, until the guard goes.
auto DesktopFontAt(int pointSize)
{
    const QFont desktopFont = QApplication::font();
    if (pointSize > 0) {
        QFont larger = desktopFont;
        larger.setPointSize(pointSize);
        QApplication::setFont(larger);
    }
    // The caller has to keep the returned guard in a variable: dropped at once, it would put the
    // old font back before any window is made. The font is captured by value because the local
    // variable is gone by then.
    return qScopeGuard([desktopFont] { QApplication::setFont(desktopFont); });
}

} // namespace

// Qt Test runs the slots in the order declared here and calls init before each test function, and
// again before each row of one that has a table. Most tests build their own Windows, so files and
// choices do not pass from one to the next.
class WindowsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void buttonRunsItsMode_data();
    void buttonRunsItsMode();
    void refusedRunWarnsAndChangesNothing_data();
    void refusedRunWarnsAndChangesNothing();
    void windowEndedAsItsRunIsRefusedEndsAtOnce();
    void confirmationShowsTheRunAndAnnulerWritesNothing_data();
    void confirmationShowsTheRunAndAnnulerWritesNothing();
    void lookAheadCanBeCancelledBeforeItsBox();
    void nothingToCopyIsSaidAndNothingRuns();
    void confirmationCountsWhatTheRunLeavesOut();
    void conflictsOfTheLookAheadAreListedInTheBox_data();
    void conflictsOfTheLookAheadAreListedInTheBox();
    void emptiedFolderAsksWhetherToForgetThePair_data();
    void emptiedFolderAsksWhetherToForgetThePair();
    void forgottenPairRunsAgainAsAFirstRun_data();
    void forgottenPairRunsAgainAsAFirstRun();
    void pairIsForgottenOnlyAsItsRunStarts();
    void dontAskAgainHoldsForThatPairOnlyUntilAskedAgain();
    void strayClickIsShownInTheBoxBeforeAnythingIsWritten();
    void aRunLocksTheCommandsAndOffersAStop();
    void progressIsShownThenReplacedByTheCompletion();
    void runProgressCountsTheCopiesTheBoxAnnounced_data();
    void runProgressCountsTheCopiesTheBoxAnnounced();
    void stopEndsTheRunAfterTheFileInHand();
    void fullDriveEndsTheStatusWithWhatItKeptOut();
    void statusLineTellsOnlyThePresentStep_data();
    void statusLineTellsOnlyThePresentStep();
    void okHidesTheJournalAndTheNextRunShowsItClearedWhereItWas();
    void journalFollowsTheEndOnlyWhileTheUserIsAtTheEnd();
    void copiedJournalLinesKeepTheirFolders_data();
    void copiedJournalLinesKeepTheirFolders();
    void leftClickShowsThePath_data();
    void leftClickShowsThePath();
    void keyboardChoosesRightClickDoesNot_data();
    void keyboardChoosesRightClickDoesNot();
    void choiceStaysOnItsFolder_data();
    void choiceStaysOnItsFolder();
    void vanishedChoiceIsRefused_data();
    void vanishedChoiceIsRefused();
    void settingsAndArgumentsChooseTheFolders_data();
    void settingsAndArgumentsChooseTheFolders();
    void givenFolderIsMadeAbsoluteOrWarnedAbout_data();
    void givenFolderIsMadeAbsoluteOrWarnedAbout();
    void pathsUnderTheTreesShowTheChoice();
    void longStatusIsCutInTheMiddleAndWholeInItsTooltip();
    void longRunLineIsWholeAtTheFirstSize();
    void contextMenuRenameLeavesTheChoiceAndItsHighlight();
    void busyTreesKeepTheRunningPair_data();
    void busyTreesKeepTheRunningPair();
    void vanishedChoiceWaitsForTheRunsEnd();
    void sameNameInTwoFoldersGivesLinesToldApart();
    void journalMarksFailuresAndTellsOfKeptVersions();
    void journalLinesWrapWithinTheWindowBesideTheirFolder();
    void journalShowsOnlyTheLinesAsked_data();
    void journalShowsOnlyTheLinesAsked();
    void markedLinesAreReadableOnTheirRows_data();
    void markedLinesAreReadableOnTheirRows();
    void journalAndHeadingsGrowWithTheFont();
    void windowSizesAreRememberedForTheNextSession();
    void journalButtonsAnswerAScreenReaderAtOnce_data();
    void journalButtonsAnswerAScreenReaderAtOnce();
    void trashButtonOpensTheTrashesThatHoldTheVersions();
    void commandsHaveMnemonicsAndTabGoesLeftToRight();
    void refusedRenameSaysWhy_data();
    void refusedRenameSaysWhy();
    void newFolderIsCreatedAndRenamedInPlace();
    void buttonsFitTheirTextsAtAnyFont_data();
    void buttonsFitTheirTextsAtAnyFont();
    void labelsAreTallEnoughForTheirFont_data();
    void labelsAreTallEnoughForTheirFont();
    // Last: it ends the application's event loop.
    void closingDuringARunStopsItThenCloses();
};

// Each test starts with the windows where a first session puts them, whatever an earlier test left.
void WindowsTest::init()
{
    // The folders remembered by an earlier test stay in the settings, but they were temporary and
    // are gone, which a new window treats as no choice; the row "remembered but gone" further down
    // checks this.
    QSettings().remove("fenetres");
}

void WindowsTest::buttonRunsItsMode_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("journal");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("filesOfA");
    QTest::addColumn<QStringList>("filesOfB");

    // Accents test the conversion of names between bytes and text, and the ampersand would be
    // swallowed by a widget that took it for a mnemonic.
    const QString fileOfA = QStringLiteral("Été & co/café.txt");
    // The lists of files are sorted by character code, so "b.txt" comes before the folder that
    // starts with É (U+0062 before U+00C9).
    QTest::newRow("update B") << "Button3"
                              << QStringList{"Répertoire %B/Été & co/ créé.",
                                             "Fichier Été & co/café.txt copié dans B car il n'existait pas."}
                              << "Mise à jour de B terminée." << QStringList{fileOfA} << QStringList{"b.txt", fileOfA};
    // Files go one way: A receives b.txt, while B keeps what it had and does not get A's file.
    QTest::newRow("update A") << "Button2" << QStringList{"Fichier b.txt copié dans A car il n'existait pas."}
                              << "Mise à jour de A terminée." << QStringList{"b.txt", fileOfA} << QStringList{"b.txt"};
    // A synchronisation is two passes, A to B and then B to A, and the journal shows their lines
    // in that order.
    QTest::newRow("synchronise") << "Button1"
                                 << QStringList{"Répertoire %B/Été & co/ créé.",
                                                "Fichier Été & co/café.txt copié dans B car il n'existait pas.",
                                                "Fichier b.txt copié dans A car il n'existait pas."}
                                 << "Synchronisation terminée." << QStringList{"b.txt", fileOfA}
                                 << QStringList{"b.txt", fileOfA};
}

void WindowsTest::buttonRunsItsMode()
{
    QFETCH(QString, button);
    QFETCH(QStringList, journal);
    QFETCH(QString, status);
    QFETCH(QStringList, filesOfA);
    QFETCH(QStringList, filesOfB);
    Windows windows;
    // One file on each side, neither present on the other, so each direction has exactly one copy
    // to make.
    FolderFixture::makeFiles(windows.folders.A(), {"Été & co/café.txt"});
    FolderFixture::makeFiles(windows.folders.B(), {"b.txt"});
    windows.chooseBothSides();

    QVERIFY(windows.run(button));

    QCOMPARE(windows.journalLines(), Expanded(journal, windows));
    QCOMPARE(windows.status(), status);
    QCOMPARE(FolderFixture::filesUnder(windows.folders.A()), filesOfA);
    QCOMPARE(FolderFixture::filesUnder(windows.folders.B()), filesOfB);
    QVERIFY(windows.form.journal().isVisible());
    // The run's journal and status are kept in a file of its own, the newest one.
    const QDir kept(qEnvironmentVariable("XDG_STATE_HOME") + "/dossaro/journal");
    // Sorted by name, the newest journal is the last one. constLast needs a list that is not
    // empty, which the run that has just ended ensures.
    QFile newest(kept.filePath(kept.entryList(QDir::Files, QDir::Name).constLast()));
    QVERIFY(newest.open(QIODevice::ReadOnly));
    // Between its heading and its summary, each line after its folder and a tab.
    QStringList keptTexts;
    // Blank lines cut the file into a heading, the lines and a summary. value(1) takes the middle
    // part and gives an empty text, not an access out of range, if there is none. Taking the
    // section from the first tab on drops the folder: "B/x/", a tab and "copied" leaves "copied".
    for (const QString& line : QString::fromUtf8(newest.readAll()).split("\n\n").value(1).split('\n')) {
        keptTexts << line.section('\t', 1);
    }
    // The final status is kept as the last entry, after the journal's own lines.
    QCOMPARE(keptTexts, Expanded(journal, windows) << status);
}

void WindowsTest::refusedRunWarnsAndChangesNothing_data()
{
    QTest::addColumn<bool>("chooseA");
    QTest::addColumn<bool>("chooseB");
    QTest::addColumn<bool>("otherRunOnB");
    QTest::addColumn<QString>("folderB");
    QTest::addColumn<QString>("warning");

    QTest::newRow("no A") << false << true << false << "%B"
                          << "Répertoire A non choisi.";
    QTest::newRow("no B") << true << false << false << "%B"
                          << "Répertoire B non choisi.";
    // With both sides missing there is one warning, about A, which is looked at first.
    QTest::newRow("neither") << false << false << false << "%B"
                             << "Répertoire A non choisi.";
    QTest::newRow("B in use by another run") << true << true << true << "%B"
                                             << "Répertoire B déjà utilisé par une autre synchronisation : %B";
    // A misclick that would otherwise end in "Aucun fichier à copier." or copy A into itself.
    QTest::newRow("A chosen as B") << true << true << false << "%A"
                                   << "A et B sont le même répertoire : %A";
    QTest::newRow("B inside A") << true << true << false << "%A/sous"
                                << "B est à l'intérieur de A : %A/sous";
}

// Each row brings about one reason for refusing a run and then checks that the window is exactly
// as before: its lines, its status, its hidden journal, its enabled command and the files on both
// sides.
void WindowsTest::refusedRunWarnsAndChangesNothing()
{
    QFETCH(bool, chooseA);
    QFETCH(bool, chooseB);
    QFETCH(bool, otherRunOnB);
    QFETCH(QString, folderB);
    QFETCH(QString, warning);
    Windows windows;
    FolderFixture::makeFiles(windows.folders.A(), {"a.txt"});
    // This folder serves as B in the row where B lies inside A; in the others it is an empty
    // subfolder that must not show up anywhere.
    QVERIFY(QDir(windows.folders.A()).mkdir("sous"));
    // Another run writing into B holds it as runs do.
    const int otherRun =
        otherRunOnB ? open(QFile::encodeName(windows.folders.B()).constData(), O_RDONLY | O_DIRECTORY) : -1;
    // Set up before the lock is checked below, so that the descriptor is closed even if that check
    // ends the test. Closing it also gives up the lock.
    const auto release = qScopeGuard([otherRun] {
        if (otherRun >= 0) {
            close(otherRun);
        }
    });
    // flock locks belong to the open file description, not to the process: the descriptor opened
    // above therefore conflicts with the one the window's run opens on the same folder, although
    // both are in this process.
    QVERIFY(!otherRunOnB || flock(otherRun, LOCK_EX) == 0);
    if (chooseA) {
        windows.form.choose('A', Bytes(windows.folders.A()));
    }
    if (chooseB) {
        windows.form.choose('B', Bytes(Expanded({folderB}, windows).front()));
    }
    // Traces of an earlier state. A run that started would clear the journal and replace the
    // status, so finding both unchanged afterwards shows that the refusal came before either.
    windows.form.journal().JournalAdd({JournalLine{"ligne d'avant", "", 0, false}});
    windows.form.ShowStatus("état d'avant");
    // Has to exist before the command: the warning is modal, and nobody else would close it.
    const ModalBoxAnswerer answerer;

    // The signal that ends a run comes for a refused one too, so waiting for it works here.
    QVERIFY(windows.run("Button3"));

    QVERIFY(answerer.answered);
    QCOMPARE(answerer.title, "Avertissement");
    QCOMPARE(answerer.text, Expanded({warning}, windows).front());
    QCOMPARE(answerer.icon, QMessageBox::Warning);
    QCOMPARE(answerer.buttons, QStringList{"OK"});
    QCOMPARE(windows.journalLines(), QStringList{"ligne d'avant"});
    QVERIFY(!windows.form.journal().isVisible());
    QCOMPARE(windows.status(), "état d'avant");
    QCOMPARE(FolderFixture::filesUnder(windows.folders.B()), QStringList{});
    QCOMPARE(FolderFixture::filesUnder(windows.folders.A()), QStringList{"a.txt"});
    QVERIFY(windows.button("Button3")->isEnabled());
}

// A run that waited on its thread for the window to show its warning would never end while the window
// waits for it, as it does when the program is ended from outside.
void WindowsTest::windowEndedAsItsRunIsRefusedEndsAtOnce()
{
    auto windows = std::make_unique<Windows>();
    windows->form.choose('A', Bytes(windows->folders.A()));

    // A alone is chosen, so the command just started is going to be refused while the window that
    // would show the warning is about to go. The button is clicked directly, since no confirmation
    // is expected.
    QTest::mouseClick(windows->button("Button3"), Qt::LeftButton);
    // Nothing is compared afterwards: the test passes when the destructor returns, and would hang
    // here if window and run waited for each other.
    windows.reset();
}

void WindowsTest::confirmationShowsTheRunAndAnnulerWritesNothing_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("summary");

    // "Été/café.txt" is new to B (15 bytes), "a.txt" newer in A (5 bytes), "b.txt" new to A (5 bytes).
    const QString toB =
        "A -> B : 2 fichiers à copier (1 nouveau, 1 plus récent), 1 dossier à créer, 20 octets à écrire.";
    const QString toA = "B -> A : 1 fichier à copier (1 nouveau), 5 octets à écrire.";
    QTest::newRow("update B") << "Button3"
                              << "Mettre à jour B ( A -> B )" << QStringList{"Source (A) :", "%A", "Cible (B) :", "%B"}
                              << toB;
    QTest::newRow("update A") << "Button2"
                              << "Mettre à jour A ( B -> A )" << QStringList{"Source (B) :", "%B", "Cible (A) :", "%A"}
                              << toA;
    // The synchronisation's box has one line per pass, in the order in which they would run,
    // joined by a line break.
    QTest::newRow("synchronise") << "Button1"
                                 << "Synchroniser ( A <-> B )" << QStringList{"Dossier A :", "%A", "Dossier B :", "%B"}
                                 << toB + '\n' + toA;
}

void WindowsTest::confirmationShowsTheRunAndAnnulerWritesNothing()
{
    QFETCH(QString, button);
    QFETCH(QString, title);
    QFETCH(QStringList, folders);
    QFETCH(QString, summary);
    Windows windows;
    FolderFixture::makeFiles(windows.folders.A(), {"Été/café.txt", "a.txt"});
    // The same name on both sides: whether "a.txt" is to be copied depends on the times set below.
    FolderFixture::makeFiles(windows.folders.B(), {"a.txt", "b.txt"});
    QFile old(QDir(windows.folders.B()).filePath("a.txt"));
    QVERIFY(old.open(QIODevice::ReadWrite));
    const QDateTime oldTime = QDateTime::currentDateTime().addDays(-1);
    // One day older than A's copy, which was written a moment ago, so the look ahead must call A's
    // newer. setFileTime needs the file to be open, hence the opening for reading and writing
    // above.
    QVERIFY(old.setFileTime(oldTime, QFileDevice::FileModificationTime));
    old.close();
    windows.chooseBothSides();
    const QStringList keptBefore = KeptJournals();

    // The answer makes the command end after its look ahead; the end is signalled as for a real
    // run.
    QVERIFY(windows.run(button, ConfirmationAnswerer::Cancel));

    // The answerer keeps what it read from the box, so it can be examined now that the box is
    // gone.
    const ConfirmationAnswerer& box = *windows.confirmation;
    QVERIFY(box.answered);
    QCOMPARE(box.title, title);
    QCOMPARE(box.heading, title);
    QCOMPARE(box.folders, Expanded(folders, windows));
    QCOMPARE(box.summary, summary);
    QCOMPARE(box.noRoom, "");
    QCOMPARE(box.conflicts, QStringList{});
    QCOMPARE(box.buttons, QStringList({"Lancer", "Annuler"}));
    QCOMPARE(FolderFixture::filesUnder(windows.folders.A()), QStringList({"a.txt", "Été/café.txt"}));
    QCOMPARE(FolderFixture::filesUnder(windows.folders.B()), QStringList({"a.txt", "b.txt"}));
    // The time would change if the file had been replaced by A's. Seconds are compared because
    // file systems differ in the precision they keep.
    QCOMPARE(QFileInfo(old).lastModified().toSecsSinceEpoch(), oldTime.toSecsSinceEpoch());
    // The look ahead's lines are neither shown nor kept.
    QCOMPARE(windows.journalLines(), QStringList{});
    QVERIFY(!windows.form.journal().isVisible());
    QCOMPARE(KeptJournals(), keptBefore);
    QCOMPARE(windows.status(), "Rien n'a été copié.");
    QVERIFY(windows.button(button)->isEnabled());
}

// Stopped before it has looked at anything: however fast it is, no box and no run follow.
void WindowsTest::lookAheadCanBeCancelledBeforeItsBox()
{
    Windows windows;
    FolderFixture::makeManyFiles(windows.folders.A(), 1000);
    windows.chooseBothSides();
    windows.form.show();

    // Pressed without waiting: run would return only at the end and leave no moment in which to
    // click the cancel button.
    windows.press("Button3");
    auto* cancel = windows.form.findChild<QPushButton*>("cancelPreview");
    QVERIFY(cancel->isVisible());
    QTest::mouseClick(cancel, Qt::LeftButton);

    QVERIFY(windows.finished.wait(runTimeoutMs));
    // An answerer was ready all the time, so its being unused shows that no box came up.
    QVERIFY(!windows.confirmation->answered);
    QVERIFY(!cancel->isVisible());
    QCOMPARE(FolderFixture::filesUnder(windows.folders.B()), QStringList{});
    QCOMPARE(windows.status(), "Rien n'a été copié.");
    QCOMPARE(windows.journalLines(), QStringList{});
    QVERIFY(windows.button("Button3")->isEnabled());
}

void WindowsTest::nothingToCopyIsSaidAndNothingRuns()
{
    Windows windows;
    FolderFixture::makeFiles(windows.folders.A(), {"a.txt"});
    windows.chooseBothSides();
    // This first run brings B up to date, which leaves the second command with nothing to do.
    QVERIFY(windows.run("Button3"));
    const QStringList journal = windows.journalLines();
    const QStringList kept = KeptJournals();
    // A text of its own before the second command: the completion read below can then not be left
    // over from the first run, which ended with the same words.
    windows.form.ShowStatus("état d'avant");

    QVERIFY(windows.run("Button3"));

    QCOMPARE(windows.confirmation->summary, "Aucun fichier à copier.");
    // With nothing to start there is nothing to cancel either, so the box has a single button.
    QCOMPARE(windows.confirmation->buttons, QStringList{"OK"});
    QCOMPARE(windows.status(), "Mise à jour de B terminée.");
    // Journal and kept files still are those of the first run: the second command neither cleared
    // the one nor added to the other.
    QCOMPARE(windows.journalLines(), journal);
    QCOMPARE(KeptJournals(), kept);
}

// A hidden folder, and the files a target folder that cannot be made keeps out, are not told by the count
// of failures alone; the run then says the same after the fact.
void WindowsTest::confirmationCountsWhatTheRunLeavesOut()
{
    Windows windows;
    FolderFixture::makeFiles(windows.folders.A(),
                             {"Photos/p.jpg", "Photos/.miniatures/t.jpg", "Recettes/r1.txt", "Recettes/r2.txt"});
    // A file on B bears the name of a folder on A. The folder cannot be made there, so its two
    // files are kept out.
    FolderFixture::makeFiles(windows.folders.B(), {"Recettes"});
    windows.chooseBothSides();

    QVERIFY(windows.run("Button3"));

    // The sizes follow from the paths, which are the contents: "Photos/p.jpg" has 12 bytes, and
    // the two files below Recettes have 15 each, 30 together. The last line counts the one folder
    // that fails; its files are told apart from it, in the line before.
    QCOMPARE(windows.confirmation->summary,
             "A -> B : 1 fichier à copier (1 nouveau), 1 dossier à créer, 12 octets à écrire.\n"
             "1 dossier caché de A ne sera pas copié (le journal dira lequel).\n"
             "2 fichiers (30 octets) ne pourront pas être copiés : leur dossier sur B ne peut être ni ouvert ni "
             "créé.\n"
             "1 fichier ou dossier ne pourra pas être copié : le journal dira lequel.");
    const QStringList journal = windows.journalLines();
    QVERIFY2(journal.contains("Dossier caché non copié : .miniatures"), qPrintable(journal.join('\n')));
    QVERIFY2(journal.contains(
                 "2 fichiers (30 octets) n'ont pas été copiés : leur dossier sur B n'a pu être ni ouvert ni créé."),
             qPrintable(journal.join('\n')));
    // One failure, not three: the status counts the folder that could not be made and leaves its
    // two files to the journal.
    QCOMPARE(windows.status(), "Mise à jour de B terminée. 1 échec(s), voir le journal.");
}

void WindowsTest::conflictsOfTheLookAheadAreListedInTheBox_data()
{
    QTest::addColumn<QList<JournalLine>>("journal");
    QTest::addColumn<QStringList>("listed");

    const JournalLine copied{"Fichier a.txt mis à jour dans B car était plus récent dans A.", "", 'B'};
    const JournalLine failed{"Échec de la copie du fichier c.txt dans B : Is a directory.", "", 'B', true};
    const QString conflictA = "Conflit : le fichier a.txt a été modifié dans A et dans B depuis la dernière "
                              "synchronisation ; la version de B est dans la corbeille.";
    const QString conflictB = "Conflit : le fichier Été/b.txt a été modifié dans A et dans B depuis la dernière "
                              "synchronisation ; la version de B est dans la corbeille.";
    // The last two fields of a line mark a failure and a conflict: these are conflicts that went
    // well, unlike the failed line above.
    const auto conflict = [](const QString& text, const std::string& folder) {
        return JournalLine{text.toStdString(), folder, 'B', false, true};
    };
    QTest::newRow("none") << QList<JournalLine>{copied, failed} << QStringList{};
    // Failures and plain copies in between are skipped, and the conflicts keep their order below a
    // heading.
    QTest::newRow("two among other lines")
        << QList<JournalLine>{conflict(conflictA, ""), copied, failed, conflict(conflictB, "Été/")}
        << QStringList{"Conflits :", conflictA, conflictB};
}

// The look ahead's lines are not shown, but its conflicts are, before anything is replaced; those of an
// earlier look ahead are not.
void WindowsTest::conflictsOfTheLookAheadAreListedInTheBox()
{
    QFETCH(QList<JournalLine>, journal);
    QFETCH(QStringList, listed);
    PreviewUserInterface preview;
    // Left from an earlier look ahead; prepareRun must drop it, or it would stand first in the
    // list of the box.
    preview.JournalAdd(JournalLine{"Conflit : le fichier d'avant.", "", 'B', false, true});
    preview.prepareRun();
    for (const JournalLine& line : journal) {
        preview.JournalAdd(line);
    }
    RunOutcome outcome;
    outcome.started = true;
    outcome.passes.push_back(PassSummary{'A', 'B', 0, 2, 0, 10});
    // The expected list starts with its heading, so two conflicts make three entries, and the
    // count is one less than the size.
    outcome.conflicts = listed.isEmpty() ? 0 : listed.size() - 1;

    // The box is built directly from an outcome, without a window, a run or files: the paths are
    // mere texts here.
    RunConfirmation box("Mettre à jour B ( A -> B )", UpdateBFromA, "/a", "/b", outcome, preview.conflicts(), nullptr);
    box.show();

    QCOMPARE(ConfirmationAnswerer::ListedConflicts(box), listed);
}

void WindowsTest::emptiedFolderAsksWhetherToForgetThePair_data()
{
    QTest::addColumn<QString>("click");
    QTest::addColumn<bool>("forget");

    // The texts are those of the buttons, by which the answerer finds the one to click.
    QTest::newRow("forget") << "Oublier la paire et continuer" << true;
    QTest::newRow("cancel") << "Annuler" << false;
    // A drive not plugged in is the likelier case.
    QTest::newRow("Enter") << "" << false;
}

void WindowsTest::emptiedFolderAsksWhetherToForgetThePair()
{
    QFETCH(QString, click);
    QFETCH(bool, forget);
    const QString refusal = "Répertoire B vide alors qu'il contenait 3 fichiers à la dernière synchronisation : /b";
    // It works from a timer, which keeps firing in the event loop of the box. It must be there
    // first, because the next call does not return until the box is closed.
    const ModalBoxAnswerer answerer(click);

    QCOMPARE(AskToForgetPair(refusal, "Un disque non branché ?"), forget);

    QVERIFY(answerer.answered);
    QCOMPARE(answerer.title, "Avertissement");
    QCOMPARE(answerer.text, refusal);
    QCOMPARE(answerer.icon, QMessageBox::Warning);
    QCOMPARE(answerer.buttons, QStringList({"Oublier la paire et continuer", "Annuler"}));
}

void WindowsTest::forgottenPairRunsAgainAsAFirstRun_data()
{
    QTest::addColumn<bool>("clock");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QString>("click");

    // Two reasons for the refusal, two moments at which it can come up and two answers make eight
    // rows.
    for (const bool clock : {false, true}) {
        const QByteArray why = clock ? "clock moved, " : "B emptied, ";
        QTest::newRow(why + "look ahead, forget") << clock << true << "Oublier la paire et continuer";
        QTest::newRow(why + "look ahead, cancel") << clock << true << "Annuler";
        QTest::newRow(why + "run, forget") << clock << false << "Oublier la paire et continuer";
        QTest::newRow(why + "run, cancel") << clock << false << "Annuler";
    }
}

// B held files at the last run and is empty now, or every file of A looks two hours later than both sides
// agreed on with B's contents: nothing is written into B unless the user forgets the pair, and then the
// command goes on as the pair's first run.
void WindowsTest::forgottenPairRunsAgainAsAFirstRun()
{
    QFETCH(bool, clock);
    QFETCH(bool, confirmed);
    QFETCH(QString, click);
    auto owned = std::make_unique<ScriptedPairStore>();
    // Taken before the store is handed over: the window then owns the object, and the reference
    // stays good for as long as the window lives.
    ScriptedPairStore& store = *owned;
    Windows windows(std::move(owned));
    if (clock) {
        for (int file = 0; file < 12; ++file) {
            const QString name = QString("f%1.txt").arg(file);
            FolderFixture::makeFiles(windows.folders.A(), {name});
            FolderFixture::makeFiles(windows.folders.B(), {name});
            const QFileInfo made(QDir(windows.folders.A()).filePath(name));
            // Both sides are remembered two hours earlier than the file is now: one written at
            // 12:00 was agreed on at 10:00. The size is the current one, so the time is the whole
            // difference.
            const RememberedSide before{true, static_cast<std::uint64_t>(made.size()),
                                        made.lastModified().toSecsSinceEpoch() - 2 * 3600};
            // B's file gets exactly A's time, so that both sides moved by the same amount, as they
            // do after a change of clock or time zone.
            std::filesystem::last_write_time(QDir(windows.folders.B()).filePath(name).toStdString(),
                                             std::filesystem::last_write_time(made.filePath().toStdString()));
            store.remembered.add(PathKey(name.toStdString()), {before, before});
        }
        store.remembered.seal();
    } else {
        // The last run is said to have seen three files on each side, while B is empty now: this
        // is what raises the refusal.
        store.lastRun.filesA = 3;
        store.lastRun.filesB = 3;
    }
    // Missing from B in both cases. Its arrival there is what tells, further down, a run that went
    // on from one that did not.
    FolderFixture::makeFiles(windows.folders.A(), {"a.txt"});
    windows.chooseBothSides();
    // Set explicitly both ways. With the confirmation off there is no look ahead, and the refusal
    // comes from the run itself.
    SetConfirmationWanted(Bytes(windows.folders.A()), Bytes(windows.folders.B()), confirmed);
    const ModalBoxAnswerer answerer(click);

    QVERIFY(windows.run("Button3"));

    QVERIFY(answerer.answered);
    QVERIFY2(answerer.text.startsWith("Répertoire B vide alors qu'il contenait 3 fichiers") ||
                 (clock && answerer.text.contains("(changement d'heure ou de fuseau)")),
             qPrintable(answerer.text));
    QCOMPARE(answerer.buttons, QStringList({"Oublier la paire et continuer", "Annuler"}));
    const bool forgotten = click != "Annuler";
    // Compared as a whole list: the pair must be forgotten exactly once, and not at all when the
    // user cancels.
    std::vector<std::pair<std::string, std::string>> expected;
    if (forgotten) {
        expected.emplace_back(windows.folders.A().toStdString(), windows.folders.B().toStdString());
    }
    QVERIFY(store.forgotten == expected);
    QCOMPARE(FolderFixture::filesUnder(windows.folders.B()).contains("a.txt"), forgotten);
    // The confirmation box follows the refusal only if the pair is one that asks and the user
    // chose to go on; otherwise its answerer stays unused.
    QCOMPARE(windows.confirmation->answered, confirmed && forgotten);
    QCOMPARE(windows.status(), forgotten ? "Mise à jour de B terminée." : "Rien n'a été copié.");
    QVERIFY(windows.button("Button3")->isEnabled());
}

// "Oublier la paire et continuer" asks for a run: a box cancelled before it leaves the memory, whose
// refusal the next command meets again.
void WindowsTest::pairIsForgottenOnlyAsItsRunStarts()
{
    auto owned = std::make_unique<ScriptedPairStore>();
    ScriptedPairStore& store = *owned;
    Windows windows(std::move(owned));
    store.lastRun.filesA = 3;
    store.lastRun.filesB = 3;
    FolderFixture::makeFiles(windows.folders.A(), {"a.txt"});
    windows.chooseBothSides();
    // One command meets two boxes in turn, the refusal and then the confirmation, each with an
    // answerer of its own. The parameter is the answer to the second; the first is always answered
    // with forgetting.
    const auto forgetAndRun = [&](ConfirmationAnswerer::Answer answer) {
        // Made anew for each command, since an answerer stops after its first box.
        const ModalBoxAnswerer refusal("Oublier la paire et continuer");
        const bool ended = windows.run("Button3", answer);
        return ended && refusal.answered && refusal.text.startsWith("Répertoire B vide alors qu'il contenait 3");
    };

    QVERIFY(forgetAndRun(ConfirmationAnswerer::Cancel));
    QVERIFY(windows.confirmation->answered);
    // The refusal was answered with forgetting, but the cancelled confirmation means no run
    // started, so the store was not touched.
    QVERIFY(store.forgotten.empty());
    QCOMPARE(FolderFixture::filesUnder(windows.folders.B()), QStringList{});
    QCOMPARE(windows.status(), "Rien n'a été copié.");

    // That the lambda sees the refusal a second time proves that the memory survived the first
    // command.
    QVERIFY(forgetAndRun(ConfirmationAnswerer::Start));
    QVERIFY(windows.confirmation->answered);
    const std::vector<std::pair<std::string, std::string>> forgotten{
        {windows.folders.A().toStdString(), windows.folders.B().toStdString()}};
    QVERIFY(store.forgotten == forgotten);
    QCOMPARE(FolderFixture::filesUnder(windows.folders.B()), QStringList{"a.txt"});
    QCOMPARE(windows.status(), "Mise à jour de B terminée.");
}

void WindowsTest::dontAskAgainHoldsForThatPairOnlyUntilAskedAgain()
{
    Windows windows;
    FolderFixture::makeFiles(windows.folders.A(), {"a.txt"});
    // A third folder beside the two of the fixture, so that A with this one makes another pair.
    const QString otherB = QDir(windows.folders.root()).filePath("Autre B");
    QVERIFY(QDir().mkpath(otherB));
    windows.chooseBothSides();
    // Looks the action up afresh at each call and gives null if there is none. The ampersand of
    // its mnemonic is taken out before comparing, and the start of the text is enough.
    const auto askAgain = [&] {
        const QList<QAction*> actions = windows.form.findChild<QLabel*>("Label3")->actions();
        const auto found = std::find_if(actions.begin(), actions.end(), [](const QAction* action) {
            return action->text().remove('&').startsWith("Demander à nouveau avant de copier");
        });
        return found == actions.end() ? nullptr : *found;
    };
    // Nothing has been remembered for this pair, so there is nothing to take back yet. The null
    // check comes first, since the action might not be found.
    QVERIFY(askAgain() && !askAgain()->isEnabled());
    QVERIFY(windows.form.findChild<QMenu*>("journalMenu")->actions().contains(askAgain()));
    // The last argument ticks the box's "don't ask again" before it is started.
    QVERIFY(windows.run("Button3", ConfirmationAnswerer::Start, true));
    QVERIFY(windows.confirmation->answered);
    QVERIFY(askAgain()->isEnabled());

    // Remembered: another window runs this pair at once.
    FolderFixture::makeFiles(windows.folders.A(), {"b.txt"});
    {
        // A second main window on the same folders, made by hand because a Windows would bring
        // folders of its own. It finds the remembered choice in the settings, not in the state of
        // the first window.
        TForm1 later;
        QSignalSpy finished(&later, &TForm1::runFinished);
        later.choose('A', Bytes(windows.folders.A()));
        later.choose('B', Bytes(windows.folders.B()));
        // Ready in case a box does come up: the test then fails on the check below instead of
        // waiting for an answer.
        const ConfirmationAnswerer confirmation;
        later.findChild<QPushButton*>("Button3")->click();
        QVERIFY(finished.wait(runTimeoutMs));
        QVERIFY(!confirmation.answered);
        QCOMPARE(FolderFixture::filesUnder(windows.folders.B()), QStringList({"a.txt", "b.txt"}));
    }
    // Another pair asks.
    windows.form.choose('B', Bytes(otherB));
    // The action follows the pair now chosen: this one was never told to stop asking.
    QVERIFY(!askAgain()->isEnabled());
    QVERIFY(windows.run("Button3", ConfirmationAnswerer::Cancel));
    QVERIFY(windows.confirmation->answered);
    // Asked for again, the first pair asks again.
    windows.form.choose('B', Bytes(windows.folders.B()));
    // Takes the choice back for the first pair; the action goes grey at once, as there is nothing
    // left to undo.
    askAgain()->trigger();
    QVERIFY(!askAgain()->isEnabled());
    FolderFixture::makeFiles(windows.folders.A(), {"c.txt"});
    QVERIFY(windows.run("Button3", ConfirmationAnswerer::Cancel));
    QVERIFY(windows.confirmation->answered);
    // c.txt is not there: the box came up again and was cancelled. b.txt comes from the second
    // window's run.
    QCOMPARE(FolderFixture::filesUnder(windows.folders.B()), QStringList({"a.txt", "b.txt"}));
}

// A folder clicked in tree B only to rename it is chosen: the box says so before anything is written.
void WindowsTest::strayClickIsShownInTheBoxBeforeAnythingIsWritten()
{
    Windows windows;
    FolderFixture::makeFiles(windows.folders.A(), {"a.txt"});
    const QString desktop = QDir(windows.folders.root()).filePath("Bureau");
    QVERIFY(QDir().mkpath(desktop));
    windows.chooseBothSides();
    // Three subfolders: the two sides and the one made above. The click needs its row to be there.
    QVERIFY(windows.shownWithRootListed("tvb", 3));
    // This moves the choice of B away from the fixture's own folder, which is what the user did
    // not mean to do.
    windows.clickFolder("tvb", desktop);
    // A value no listing can give: were the hook never called, the comparison below would fail
    // instead of passing on an empty list.
    QStringList inDesktopWhenShown{"not shown"};

    windows.press("Button3");
    // The hook belongs to the answerer that press has just made, so it cannot be set earlier. It
    // runs while the box is up and before it is answered.
    windows.confirmation->whenShown = [&] {
        inDesktopWhenShown = FolderFixture::filesUnder(desktop);
    };

    QVERIFY(windows.finished.wait(runTimeoutMs));
    // The box lists label, path, label, path: the fourth entry is the path of the target.
    QCOMPARE(windows.confirmation->folders.at(3), desktop);
    QCOMPARE(inDesktopWhenShown, QStringList{});
    QCOMPARE(FolderFixture::filesUnder(desktop), QStringList{"a.txt"});
    QCOMPARE(FolderFixture::filesUnder(windows.folders.B()), QStringList{});
}

void WindowsTest::aRunLocksTheCommandsAndOffersAStop()
{
    Windows windows;
    // Many files keep the command busy while the window is being looked at.
    FolderFixture::makeManyFiles(windows.folders.A(), manyFiles);
    windows.chooseBothSides();
    const auto commandsEnabled = [&] {
        return QList<bool>{windows.button("Button1")->isEnabled(), windows.button("Button2")->isEnabled(),
                           windows.button("Button3")->isEnabled()};
    };

    windows.press("Button1");

    // Checked right after the click, before any waiting: the commands are locked from the moment
    // one of them is pressed.
    QCOMPARE(commandsEnabled(), QList<bool>({false, false, false}));
    // The journal comes up with the run, that is after the look ahead and the box, so this has to
    // be waited for; the buttons are examined after it.
    QTRY_VERIFY(windows.form.journal().isVisible());
    QVERIFY(windows.journalButton("StopButton")->isVisible());
    QVERIFY(windows.journalButton("StopButton")->isEnabled());
    // The stop button and the journal's OK button take turns: one is shown during the run, the
    // other after it.
    QVERIFY(!windows.journalButton("Button1")->isVisible());
    QVERIFY(QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor);
    QVERIFY(windows.finished.wait(runTimeoutMs));
    QCOMPARE(commandsEnabled(), QList<bool>({true, true, true}));
    QVERIFY(windows.journalButton("Button1")->isVisible());
    QVERIFY(!windows.journalButton("StopButton")->isVisible());
    // Null means that no override is left; one forgotten on the stack would keep the busy cursor
    // over the whole application.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void WindowsTest::progressIsShownThenReplacedByTheCompletion()
{
    Windows windows;
    FolderFixture::makeManyFiles(windows.folders.A(), manyFiles);
    windows.chooseBothSides();
    // Started before the command, so that its first entry is the empty status of the new window.
    StatusWatch watch(windows);
    QStringList& shown = watch.shown;

    QVERIFY(windows.run("Button1"));

    // The total is known in advance: 20 000 files of 4800 bytes are 96 000 000 bytes, "96 Mo".
    // Thousands are grouped with U+202F, the narrow no-break space, which a digit class alone
    // would not match.
    const QRegularExpression passB(
        "^Mise à jour de B : [0-9\u202F]+ / 20\u202F000 fichiers, [0-9,]+ (octets|[kM]o) / 96 Mo \\([0-9]+ %\\)");
    QVERIFY2(!shown.filter(passB).isEmpty(), qPrintable(shown.join('\n')));
    const QRegularExpression anyProgress("^(Recherche des fichiers de [AB] : [0-9\u202F]+ trouvés|"
                                         "Comparaison avec [AB] : [0-9\u202F]+ / [0-9\u202F]+ fichiers|"
                                         "Mise à jour de [AB] : [0-9\u202F]+ / [0-9\u202F]+ fichiers(, .*)?)$");
    // The empty status of a new window, then nothing but progress, of the look ahead and of the run, up to
    // the completion; only while the box is up, between them, nothing.
    QCOMPARE(shown.takeFirst(), "");
    // The first empty text was taken off above. A second may come from the moment the box is up,
    // or be missed if that lasts less than the 5 ms between two looks.
    QVERIFY2(shown.count("") <= 1, qPrintable(shown.join('\n')));
    shown.removeAll("");
    shown.removeAll("Synchronisation terminée.");
    // What is left once the known texts are removed must match the patterns entirely: filtering
    // changes nothing.
    QCOMPARE(shown.filter(anyProgress), shown);
    QCOMPARE(windows.status(), "Synchronisation terminée.");
}

void WindowsTest::runProgressCountsTheCopiesTheBoxAnnounced_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("totals"); // the total shown into B, then into A for a synchronisation

    // 5000 files less the 2500 already up to date make 2500 copies into B.
    QTest::newRow("A -> B") << "Button3" << QStringList{"2\u202F500"};
    // Into A come only the 1000 files that B has to itself. They are announced and counted apart
    // from the first pass, not added to it.
    QTest::newRow("synchronisation") << "Button1" << QStringList{"2\u202F500", "1\u202F000"};
}

// Half of A is up to date in B: the run counts the copies the user agreed to, not the files it compares.
void WindowsTest::runProgressCountsTheCopiesTheBoxAnnounced()
{
    QFETCH(QString, command);
    QFETCH(QStringList, totals);
    Windows windows;
    const QStringList filesOfA = FolderFixture::makeManyFiles(windows.folders.A(), 5000);
    // Half of the files with equal times and contents, to be compared but not copied.
    CopyUpToDate(windows.folders.A(), windows.folders.B(), filesOfA.mid(0, 2500));
    // In a subfolder of their own, so that their names cannot meet those of the files from A.
    FolderFixture::makeManyFiles(QDir(windows.folders.B()).filePath("propre"), 1000);
    windows.chooseBothSides();
    StatusWatch watch(windows);
    QStringList& shown = watch.shown;

    QVERIFY(windows.run(command));

    QCOMPARE(windows.status(), command == "Button1" ? "Synchronisation terminée." : "Mise à jour de B terminée.");
    // Captures the letter of the target and the total. The look ahead says "Comparaison" instead
    // and so is left out of what is collected.
    const QRegularExpression runProgress("^Mise à jour de ([AB]) : [0-9\u202F]+ / ([0-9\u202F]+) fichiers");
    QMap<QString, QStringList> totalsShown;
    for (const QString& status : shown) {
        if (const QRegularExpressionMatch match = runProgress.match(status); match.hasMatch()) {
            totalsShown[match.captured(1)] << match.captured(2);
        }
    }
    // A short pass may end between two looks at the status: what is shown of it is its own count, if anything.
    const QStringList letters{"B", "A"};
    QVERIFY2(totalsShown.contains("B"), qPrintable(shown.join('\n')));
    // An update of B alone must show no totals for A.
    QVERIFY2(totalsShown.keys().size() <= totals.size(), qPrintable(shown.join('\n')));
    // The letters stand in the order of the passes, so totals[0] belongs to B and totals[1] to A.
    // Every total seen has to be the announced one; a pass of which nothing was seen passes with 0
    // == 0, and only B is required to appear.
    for (qsizetype pass = 0; pass < totals.size(); ++pass) {
        const QStringList& seen = totalsShown.value(letters[pass]);
        QVERIFY2(seen.count(totals[pass]) == seen.size(), qPrintable(shown.join('\n')));
    }
}

void WindowsTest::stopEndsTheRunAfterTheFileInHand()
{
    Windows windows;
    const QStringList files = FolderFixture::makeManyFiles(windows.folders.A(), manyFiles);
    windows.chooseBothSides();
    windows.press("Button3");
    // Waits for the copying itself: the look ahead's texts start with "Comparaison" or
    // "Recherche", so the stop below falls into the run that writes.
    QTRY_VERIFY_WITH_TIMEOUT(windows.status().startsWith("Mise à jour de B : "), runTimeoutMs);

    QTest::mouseClick(windows.journalButton("StopButton"), Qt::LeftButton);

    QVERIFY(windows.finished.wait(runTimeoutMs));
    QCOMPARE(windows.journalLines().back(), "Arrêt demandé.");
    QCOMPARE(windows.status(), "Mise à jour de B interrompue.");
    const QStringList copied = FolderFixture::filesUnder(windows.folders.B());
    // Were all files there, the stop would have come too late and the checks after it would prove
    // nothing.
    QVERIFY2(copied.size() < files.size(), "the run went to its end");
    // No copy may be cut short by the stop: the file in hand is finished before the run ends.
    QVERIFY(CopiesAreComplete(windows, copied));
    // Every copy the journal reports is there, and nothing else.
    QCOMPARE(windows.journalLines().filter(QRegularExpression("^Fichier .* copié dans B")).size(), copied.size());
    QVERIFY(windows.journalButton("Button1")->isVisible());
}

// The run's last progress gives way to what the full drive kept out.
void WindowsTest::fullDriveEndsTheStatusWithWhatItKeptOut()
{
    Windows windows;
    // Mounted on B, inside the temporary folder. Declared after the windows, it goes before they
    // do.
    const ScratchMount smallDrive(ScratchMount::Kind::Tmpfs, windows.folders.B().toStdString(), 64);
    // Mounting may not be permitted where the tests run; the test is then skipped with the reason
    // rather than failed.
    if (!smallDrive.mounted()) {
        QSKIP(smallDrive.problem().c_str());
    }
    // 100 files of 4800 bytes, 480 000 bytes in all, are to go onto the small drive.
    FolderFixture::makeManyFiles(windows.folders.A(), 100);
    windows.chooseBothSides();

    QVERIFY(windows.run("Button3"));

    // How many files fit depends on the file system, so the pattern fixes the wording and leaves
    // the figures open.
    const QRegularExpression keptOut(
        "^Mise à jour de B interrompue : plus de place sur B, [0-9]+ fichiers \\([0-9,]+ [kM]o\\) non copiés\\.$");
    QVERIFY2(keptOut.match(windows.status()).hasMatch(), qPrintable(windows.status()));
}

void WindowsTest::statusLineTellsOnlyThePresentStep_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("status");

    QTest::newRow("box shown") << "box shown"
                               << "";
    QTest::newRow("box cancelled") << "box cancelled"
                                   << "Rien n'a été copié.";
    // A run on a slow share may take seconds to stop.
    QTest::newRow("stop asked") << "stop asked"
                                << "Arrêt en cours…";
}

// Whatever the line said before, it says only where the command is now.
void WindowsTest::statusLineTellsOnlyThePresentStep()
{
    QFETCH(QString, step);
    QFETCH(QString, status);
    auto owned = std::make_unique<HeldPairStore>();
    HeldPairStore& store = *owned;
    Windows windows(std::move(owned));
    // Runs before the windows are destroyed, being declared after them. A check that failed while
    // the run is held would otherwise leave the window waiting for it.
    const auto releaseTheRun = qScopeGuard([&store] { store.release(); });
    FolderFixture::makeFiles(windows.folders.A(), {"a.txt"});
    windows.chooseBothSides();
    // A left-over text that each step has to replace; if it were still shown, the comparison at
    // the end would fail.
    windows.form.ShowStatus("Comparaison avec B : 10 760 / 30 002 fichiers");
    QString shown;

    if (step == "stop asked") {
        windows.press("Button3");
        // The run now stands in its commit and cannot end by itself, so the status read after the
        // click is the one shown while stopping.
        QTRY_VERIFY_WITH_TIMEOUT(store.holding, runTimeoutMs);
        QTest::mouseClick(windows.journalButton("StopButton"), Qt::LeftButton);
        shown = windows.status();
        store.release();
    } else {
        windows.press("Button3", ConfirmationAnswerer::Cancel);
        // Reads the status while the box is open. In the row of the cancelled box this value is
        // replaced below, once the command has ended.
        windows.confirmation->whenShown = [&] {
            shown = windows.status();
        };
    }
    QVERIFY(windows.finished.wait(runTimeoutMs));
    if (step == "box cancelled") {
        shown = windows.status();
    }

    QCOMPARE(shown, status);
}

void WindowsTest::okHidesTheJournalAndTheNextRunShowsItClearedWhereItWas()
{
    Windows windows;
    FolderFixture::makeFiles(windows.folders.A(), {"a.txt"});
    windows.chooseBothSides();
    TLogForm& journal = windows.form.journal();
    QVERIFY(windows.run("Button3"));
    // Away from the main window's status line and buttons, which it must not cover.
    const QRect movedTo(10, 10, 420, 200);
    journal.setGeometry(movedTo);

    // The journal's own Button1 is its OK button, not the main window's command of the same name.
    QTest::mouseClick(windows.journalButton("Button1"), Qt::LeftButton);
    QVERIFY(!journal.isVisible());
    // A new file, so that the second run has something to copy and does not stop at "nothing to
    // copy".
    FolderFixture::makeFiles(windows.folders.A(), {"b.txt"});
    QVERIFY(windows.run("Button3"));

    QVERIFY(journal.isVisible());
    QCOMPARE(journal.geometry(), movedTo);
    // The line about a.txt from the first run is gone: the journal is cleared for each run.
    QCOMPARE(windows.journalLines(), QStringList{"Fichier b.txt copié dans B car il n'existait pas."});
}

void WindowsTest::journalFollowsTheEndOnlyWhileTheUserIsAtTheEnd()
{
    TForm1 form;
    TLogForm& journal = form.journal();
    form.showJournal();
    const auto* view = journal.findChild<QTreeView*>("Memo1");
    QScrollBar* bar = view->verticalScrollBar();
    // Gives 500 numbered lines, starting from the number passed, far more than the view can show
    // at once.
    const auto batch = [](int first) {
        std::vector<JournalLine> lines;
        for (int line = first; line < first + 500; ++line) {
            lines.push_back({"ligne " + std::to_string(line), "", 0, false});
        }
        return lines;
    };
    // What the user sees once the view has laid the new lines out.
    const auto lastLineShown = [&] {
        // The view lays new rows out and scrolls in later events; asked before those, it would
        // still answer for the old state.
        QCoreApplication::processEvents();
        const QModelIndex last = journal.lines().index(journal.lines().rowCount() - 1, JournalModel::TextColumn);
        return view->viewport()->rect().contains(view->visualRect(last));
    };
    journal.JournalAdd(batch(0));
    QVERIFY(lastLineShown());

    // The user has scrolled up to read. New lines must leave the position alone, down to the exact
    // value of the scroll bar.
    bar->setValue(100);
    journal.JournalAdd(batch(500));
    QVERIFY(!lastLineShown());
    QCOMPARE(bar->value(), 100);

    // Back at the end, the view follows again: this is decided by where the bar stands when lines
    // arrive, not once and for all.
    bar->setValue(bar->maximum());
    journal.JournalAdd(batch(1000));
    QVERIFY(lastLineShown());
    QCOMPARE(journal.lines().rowCount(), 1500);
    QCOMPARE(journal.lines().index(1499, JournalModel::TextColumn).data().toString(), "ligne 1499");
}

void WindowsTest::copiedJournalLinesKeepTheirFolders_data()
{
    QTest::addColumn<bool>("failuresOnly");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QString>("copied");

    QTest::newRow("two of all lines") << false << QList<int>{0, 2}
                                      << "B/Photos/\tFichier a.txt copié dans B car il n'existait pas.\n"
                                         "A/Été/\tÉchec de la copie du fichier b.txt dans A : Is a directory.";
    // Rows are counted in what is shown: with failures alone in view, rows 0 and 1 are the second
    // and the third line of the journal.
    QTest::newRow("both failures") << true << QList<int>{0, 1}
                                   << "B/\tÉchec de la copie du fichier c.txt dans B : Is a directory.\n"
                                      "A/Été/\tÉchec de la copie du fichier b.txt dans A : Is a directory.";
}

// Selected rows and Ctrl+C: each line after its folder and a tab, as the kept journals have them.
void WindowsTest::copiedJournalLinesKeepTheirFolders()
{
    QFETCH(bool, failuresOnly);
    QFETCH(QList<int>, rows);
    QFETCH(QString, copied);
    TForm1 form;
    TLogForm& journal = form.journal();
    journal.JournalAdd({{"Fichier a.txt copié dans B car il n'existait pas.", "Photos/", 'B', false},
                        {"Échec de la copie du fichier c.txt dans B : Is a directory.", "", 'B', true},
                        {"Échec de la copie du fichier b.txt dans A : Is a directory.", "Été/", 'A', true}});
    form.showJournal();
    // Key presses and the focus set below need an active window.
    QVERIFY(QTest::qWaitForWindowActive(&journal));
    journal.findChild<QCheckBox*>("failuresOnly")->setChecked(failuresOnly);
    auto* view = journal.findChild<QTreeView*>("Memo1");
    view->setFocus();
    for (const int row : rows) {
        // Goes through the view's own model, which may be filtered, and extends the selection by a
        // whole row each time instead of replacing it.
        view->selectionModel()->select(view->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Emptied, so that a text left by the previous row of the table cannot pass for the copied
    // one.
    QGuiApplication::clipboard()->clear();

    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);

    QCOMPARE(QGuiApplication::clipboard()->text(), copied);
}

void WindowsTest::leftClickShowsThePath_data()
{
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("folder");

    QTest::newRow("A") << "tva"
                       << "Côté A";
    // In a plain label the ampersand would vanish and underline the next letter; the path must
    // keep it.
    QTest::newRow("B, accents and ampersand") << "tvb"
                                              << "Tom & Jerry été";
    // A label that guesses its text format would render this as bold type. The slash of the
    // closing tag makes it two nested folders, which mkpath creates together.
    QTest::newRow("markup taken literally") << "tva"
                                            << "<b>gras</b> & <i>";
    // A line break is allowed in a Linux file name. The status shows it as a backslash and an n,
    // so the path stays on one line and can be told from another.
    QTest::newRow("control character written out") << "tvb"
                                                   << "ligne\nsuivante";
    QTest::newRow("root") << "tvb"
                          << "/";
}

void WindowsTest::leftClickShowsThePath()
{
    QFETCH(QString, tree);
    QFETCH(QString, folder);
    Windows windows;
    // The root is taken as it is; every other name is put below the temporary folder.
    const QString path = folder == "/" ? folder : QDir(windows.folders.root()).filePath(folder);
    QDir().mkpath(path);
    windows.form.show();

    windows.clickFolder(qPrintable(tree), path);

    QCOMPARE(windows.status(), QString(path).replace('\n', "\\n"));
    // The choice holds the real name with its line break; the written-out form is for display
    // alone.
    QCOMPARE(windows.form.Selection(tree == "tva" ? 'A' : 'B'), Bytes(path));
}

void WindowsTest::keyboardChoosesRightClickDoesNot_data()
{
    QTest::addColumn<bool>("byKeyboard");

    QTest::newRow("keyboard") << true;
    QTest::newRow("right click") << false;
}

void WindowsTest::keyboardChoosesRightClickDoesNot()
{
    QFETCH(bool, byKeyboard);
    Windows windows;
    QVERIFY(windows.shownWithRootListed("tva", 2));
    // Tree B gets a click on the same folder first, so the expected status must come from the
    // gestures in tree A, which follow.
    windows.clickFolder("tvb", windows.folders.A());
    windows.clickFolder("tva", windows.folders.A());

    if (byKeyboard) {
        // The two sides are neighbours in the sorted list, so one step down leads from A's folder
        // to B's.
        QTest::keyClick(windows.tree("tva"), Qt::Key_Down);
    } else {
        // A right click is for the menu; neither the choice nor the status line may follow it.
        windows.clickFolder("tva", windows.folders.B(), Qt::RightButton);
    }

    const QString expected = byKeyboard ? windows.folders.B() : windows.folders.A();
    QCOMPARE(windows.form.Selection('A'), Bytes(expected));
    QCOMPARE(windows.status(), expected);
}

void WindowsTest::choiceStaysOnItsFolder_data()
{
    QTest::addColumn<bool>("renameThroughTheTree");
    QTest::addColumn<QString>("copiedInto");

    // "Aaa" sorts before "Côté B", so the rows below it move down by one.
    QTest::newRow("a folder created beside it") << false << "Côté B";
    QTest::newRow("renamed through the tree") << true << "Sauvegarde";
}

void WindowsTest::choiceStaysOnItsFolder()
{
    QFETCH(bool, renameThroughTheTree);
    QFETCH(QString, copiedInto);
    Windows windows;
    FolderFixture::makeFiles(windows.folders.A(), {"a.txt"});
    QVERIFY(windows.shownWithRootListed("tvb", 2));
    windows.clickFolder("tva", windows.folders.A());
    windows.clickFolder("tvb", windows.folders.B());

    // F2 renames the current row, which is the chosen folder, because it was clicked last in this
    // tree.
    if (renameThroughTheTree) {
        QTest::keyClick(windows.tree("tvb"), Qt::Key_F2);
        auto* editor = windows.tree("tvb")->findChild<QLineEdit*>();
        QVERIFY(editor && editor->isVisible());
        editor->setText(copiedInto);
        QTest::keyClick(editor, Qt::Key_Return);
    } else {
        QDir(windows.folders.root()).mkdir("Aaa");
    }
    // Waits until the tree has taken the change in: three subfolders once one was created, still
    // two after a rename.
    QVERIFY(windows.listed("tvb", windows.folders.root(), 3 - int(renameThroughTheTree)));
    // The choice is used only now, after the rows have moved or the name has changed, so the run
    // shows which folder it really stands for.
    QVERIFY(windows.run("Button3"));

    const QString target = QDir(windows.folders.root()).filePath(copiedInto);
    QCOMPARE(FolderFixture::filesUnder(target), QStringList{"a.txt"});
    QCOMPARE(windows.status(), "Mise à jour de B terminée.");
    // After a rename the choice carries the new path, and after a move of the rows the old one.
    QCOMPARE(windows.form.Selection('B'), Bytes(target));
}

void WindowsTest::vanishedChoiceIsRefused_data()
{
    QTest::addColumn<bool>("treeNoticed");
    QTest::addColumn<QString>("warning");

    // The tree drops the choice by itself, so the command finds none and does not speak of a
    // missing folder.
    QTest::newRow("seen by the tree") << true << "Répertoire B non choisi.";
    // Nothing has been noticed yet: the path is still chosen and is found missing when the command
    // looks at it.
    QTest::newRow("between the click and the run") << false << "Répertoire B introuvable : %B";
}

void WindowsTest::vanishedChoiceIsRefused()
{
    QFETCH(bool, treeNoticed);
    QFETCH(QString, warning);
    Windows windows;
    FolderFixture::makeFiles(windows.folders.A(), {"a.txt"});
    QVERIFY(windows.shownWithRootListed("tvb", 2));
    windows.form.choose('A', Bytes(windows.folders.A()));
    windows.clickFolder("tvb", windows.folders.B());

    QDir(windows.folders.B()).removeRecursively();
    if (treeNoticed) {
        QVERIFY(windows.listed("tvb", windows.folders.root(), 1));
        // The choice is dropped in a later event than the row, hence a wait of its own after the
        // list has shrunk.
        QTRY_VERIFY(windows.form.Selection('B').isEmpty());
    }
    const ModalBoxAnswerer answerer;
    // In the other row the button is clicked with no waiting since the removal, which keeps the
    // tree from noticing first.
    QTest::mouseClick(windows.button("Button3"), Qt::LeftButton);
    QTRY_VERIFY(answerer.answered);

    QCOMPARE(answerer.text, Expanded({warning}, windows).front());
    // The path it showed is gone with the choice.
    QCOMPARE(windows.status(), "");
    QVERIFY(windows.form.Selection('B').isEmpty());
    // A refused run must not create the missing folder again.
    QVERIFY(!QFileInfo::exists(windows.folders.B()));
}

void WindowsTest::settingsAndArgumentsChooseTheFolders_data()
{
    QTest::addColumn<QString>("rememberedB");
    QTest::addColumn<QByteArray>("givenB");
    QTest::addColumn<QByteArray>("copiedInto");

    QTest::newRow("remembered") << "Côté B" << QByteArray() << QByteArray("Côté B");
    // A remembered folder that no longer exists counts as no choice. The empty last column stands
    // for a refusal in the test.
    QTest::newRow("remembered but gone") << "disparu" << QByteArray() << QByteArray();
    // The bytes ff and fe occur in no valid UTF-8 text. Such a name has to travel as bytes from
    // the argument to the settings, since a round trip through QString would change it.
    QTest::newRow("given, not UTF-8") << "Côté B" << QByteArray("Copie \xff\xfe") << QByteArray("Copie \xff\xfe");
}

void WindowsTest::settingsAndArgumentsChooseTheFolders()
{
    QFETCH(QString, rememberedB);
    QFETCH(QByteArray, givenB);
    QFETCH(QByteArray, copiedInto);
    FolderFixture folders;
    FolderFixture::makeFiles(folders.A(), {"a.txt"});
    const QByteArray root = Bytes(folders.root()) + '/';
    if (!givenB.isEmpty()) {
        // The system call takes the bytes as they are, where QDir would want a QString.
        QCOMPARE(mkdir(root + givenB, 0777), 0);
    }
    // QTemporaryDir cannot name it.
    const auto removeGiven = qScopeGuard([&] { std::filesystem::remove_all((root + givenB).toStdString()); });
    QSettings settings;
    settings.setValue("dossiers/A", Bytes(folders.A()));
    settings.setValue("dossiers/B", Bytes(QDir(folders.root()).filePath(rememberedB)));
    // Written out before the form is made, which reads its folders from the settings as it starts.
    settings.sync();
    TForm1 form;
    QSignalSpy finished(&form, &TForm1::runFinished);
    if (!givenB.isEmpty()) {
        // A folder given at the start wins over the remembered one.
        form.choose('B', root + givenB);
    }
    // Both answerers are set up because the row decides which box appears: a warning if no folder
    // is left, otherwise the confirmation.
    const ModalBoxAnswerer answerer;
    const ConfirmationAnswerer confirmation;

    form.findChild<QPushButton*>("Button3")->click();

    QVERIFY(finished.wait(runTimeoutMs));
    QCOMPARE(form.Selection('A'), Bytes(folders.A()));
    QCOMPARE(answerer.answered, copiedInto.isEmpty());
    if (copiedInto.isEmpty()) {
        QCOMPARE(answerer.text, "Répertoire B non choisi.");
        return;
    }
    struct stat status {};
    // Checked with stat on the raw bytes, for the same reason as the mkdir above.
    QCOMPARE(stat(root + copiedInto + "/a.txt", &status), 0);
    // The folder given is also the one remembered for the next start, byte for byte.
    QCOMPARE(QSettings().value("dossiers/B").toByteArray(), root + copiedInto);
}

void WindowsTest::givenFolderIsMadeAbsoluteOrWarnedAbout_data()
{
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("warning");

    // The dots are resolved in the text of the path and the slash at the end is taken off, so one
    // folder has one spelling.
    QTest::newRow("relative, dots taken out") << QByteArray("./Côté A/../Côté B/") << "%R/Côté B"
                                              << "";
    // The link leads to B, yet the choice keeps the link's own path instead of the folder behind
    // it.
    QTest::newRow("a link, kept as typed") << QByteArray("lien") << "%R/lien"
                                           << "";
    // A folder that cannot be used leaves the earlier choice standing, and the warning names both.
    QTest::newRow("missing") << QByteArray("disparu") << "%B"
                             << "Répertoire B introuvable : %R/disparu\nLe dossier choisi auparavant reste "
                                "choisi : %B";
    QTest::newRow("a file") << QByteArray("fichier") << "%B"
                            << "Répertoire B : %R/fichier n'est pas un répertoire.\nLe dossier choisi auparavant "
                               "reste choisi : %B";
}

void WindowsTest::givenFolderIsMadeAbsoluteOrWarnedAbout()
{
    QFETCH(QByteArray, typed);
    QFETCH(QString, chosen);
    QFETCH(QString, warning);
    Windows windows;
    const QString root = windows.folders.root();
    FolderFixture::makeFiles(root, {"fichier"});
    QVERIFY(QFile::link(windows.folders.B(), QDir(root).filePath("lien")));
    // Remembered from an earlier start.
    windows.form.choose('B', Bytes(windows.folders.B()));
    const QString before = QDir::currentPath();
    // The current directory belongs to the whole process: it is put back so that later tests do
    // not start in a folder that has been removed.
    const auto restore = qScopeGuard([&] { QDir::setCurrent(before); });
    QDir::setCurrent(root);
    const ModalBoxAnswerer answerer;

    // A relative argument is taken from the current directory, which has just been set to the
    // temporary root; %R stands for it in the table.
    windows.form.chooseGiven('B', typed);

    const auto expand = [&](QString text) {
        return text.replace("%R", root).replace("%B", windows.folders.B());
    };
    QCOMPARE(QString::fromUtf8(windows.form.Selection('B')), expand(chosen));
    QCOMPARE(answerer.answered, !warning.isEmpty());
    QCOMPARE(answerer.text, expand(warning));
    // The settings follow the choice: a refused folder is not remembered in place of the good one.
    QCOMPARE(QSettings().value("dossiers/B").toByteArray(), Bytes(expand(chosen)));
}

void WindowsTest::pathsUnderTheTreesShowTheChoice()
{
    Windows windows;
    windows.form.show();
    const auto* pathA = windows.form.findChild<ElidedLabel*>("pathA");
    const auto* pathB = windows.form.findChild<ElidedLabel*>("pathB");
    QCOMPARE(pathA->text(), "Aucun dossier choisi");
    // Eight times 16 characters, less the last space, is a name of 127 characters: too wide for
    // the label, but within the 255 bytes a file name may have.
    const QString deep = QDir(windows.folders.A()).filePath(QString("dossier profond ").repeated(8).trimmed());
    QVERIFY(QDir().mkpath(deep));

    windows.form.choose('A', Bytes(deep));
    windows.form.choose('B', Bytes(windows.folders.B()));

    QCOMPARE(pathA->toolTip(), deep);
    // Cut in the middle with an ellipsis, so that both the start of the path and the name at its
    // end can be read, as the next line checks.
    QVERIFY2(pathA->text().contains(u'…') && pathA->text() != deep, qPrintable(pathA->text()));
    QVERIFY(pathA->text().startsWith(deep.left(4)) && pathA->text().endsWith(deep.right(4)));
    // The short path fits and is shown uncut.
    QCOMPARE(pathB->text(), windows.folders.B());
}

// At the window's first size, a long run's line would lose both its start and its end.
void WindowsTest::longStatusIsCutInTheMiddleAndWholeInItsTooltip()
{
    Windows windows;
    QVERIFY(windows.shown());
    const auto* status = windows.form.findChild<ElidedLabel*>("Label3");
    // Figures first and a path last: a cut at either end would lose what the user looks for.
    const QString line =
        "Mise à jour de B : 12 345 / 30 002 fichiers, 1,2 Go / 4,5 Go (27 %), environ 3 min restantes, " +
        QDir(windows.folders.B()).filePath(QString("dossier profond ").repeated(6).trimmed());

    windows.form.ShowStatus(line);

    QCOMPARE(status->toolTip(), line);
    QVERIFY2(status->text().contains(u'…') && status->text() != line, qPrintable(status->text()));
    QVERIFY(status->text().startsWith(line.left(4)) && status->text().endsWith(line.right(4)));
    const QStringList shownLines = status->text().split(u'\n');
    // The label breaks its text itself and fills all the lines it has before it leaves anything
    // out.
    QCOMPARE(shownLines.size(), status->lines());
    for (const QString& shownLine : shownLines) {
        // Measured line by line with the label's own font: the cut text must really fit, not be
        // clipped by the widget.
        QVERIFY(status->fontMetrics().horizontalAdvance(shownLine) <= status->contentsRect().width());
    }
}

// The longest line a run shows is read whole at the window's first size, on two lines that are there from the
// start: the window neither grows nor jumps.
void WindowsTest::longRunLineIsWholeAtTheFirstSize()
{
    Windows windows;
    QVERIFY(windows.shown());
    const auto* status = windows.form.findChild<ElidedLabel*>("Label3");
    const QSize firstSize = windows.form.size();
    const int firstHeight = status->height();
    // Each part that a progress text can have is present: count, sizes, percentage, failures and a
    // time in hours and minutes.
    const QString line =
        ProgressText(PassProgress{30002, 16037, 30002, 'A', 'B', 9000000000, 5000000000, 1234, 16037, 3400000000},
                     std::chrono::seconds(3900), AnnouncedCopies{29089, 9000000000});
    QVERIFY(line.startsWith("Mise à jour de B : 16\u202F037 / 29\u202F089 fichiers"));

    windows.form.ShowStatus(line);
    QApplication::processEvents();

    // The label breaks the line at a space, so joining its lines with spaces must give the
    // original back, without an ellipsis.
    QCOMPARE(status->text().split(u'\n').join(u' '), line);
    // Were the text to fit on one line, the unchanged height below would say nothing about two.
    QVERIFY2(status->text().contains(u'\n'), "too short a line to tell");
    QCOMPARE(status->height(), firstHeight);
    QCOMPARE(windows.form.size(), firstSize);
    QCOMPARE(windows.form.size(), QSize(688, 453));
}

// Neither the context menu nor a rename chooses: the highlight stays on the choice.
void WindowsTest::contextMenuRenameLeavesTheChoiceAndItsHighlight()
{
    Windows windows;
    QVERIFY(windows.shownWithRootListed("tvb", 2));
    windows.clickFolder("tvb", windows.folders.B());
    FolderTreeView* tree = windows.tree("tvb");
    const QModelIndex folderA = windows.model("tvb")->index(windows.folders.A());
    // Set before the menu opens, for it runs in the menu's own event loop: it finds the entry by
    // its text and chooses it with Return, as a user at the keyboard would.
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        const QList<QAction*> actions = menu->actions();
        const auto rename =
            std::find_if(actions.begin(), actions.end(), [](QAction* action) { return action->text() == "Renommer"; });
        QVERIFY(rename != actions.end());
        menu->setActiveAction(*rename);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    // The right button is pressed on A's row while B is the choice; the highlight must not move to
    // the row clicked.
    QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, tree->visualRect(folderA).center());

    emit tree->customContextMenuRequested(tree->visualRect(folderA).center());
    // The editor is looked for once the events left by the closing of the menu have been handled.
    QCoreApplication::processEvents();
    auto* editor = tree->findChild<QLineEdit*>();
    QVERIFY(editor && editor->isVisible());
    editor->setText("Côté A renommé");
    QTest::keyClick(editor, Qt::Key_Return);
    // Still two subfolders, one of them under its new name.
    QVERIFY(windows.listed("tvb", windows.folders.root(), 2));
    QTRY_VERIFY(QFileInfo(QDir(windows.folders.root()).filePath("Côté A renommé")).isDir());
    QCoreApplication::processEvents();

    QCOMPARE(windows.form.Selection('B'), Bytes(windows.folders.B()));
    const QModelIndexList highlighted = tree->selectionModel()->selectedIndexes();
    // One highlighted row, and it is the chosen folder, not the one that was renamed.
    QCOMPARE(highlighted.size(), 1);
    QCOMPARE(windows.model("tvb")->filePath(highlighted.front()), windows.folders.B());
}

void WindowsTest::busyTreesKeepTheRunningPair_data()
{
    QTest::addColumn<bool>("duringTheRun");
    QTest::addColumn<QString>("gesture");

    // Three gestures at two moments give six rows; addRow builds names such as "click, box" from
    // the two.
    for (const bool duringTheRun : {false, true}) {
        for (const char* gesture : {"click", "arrow", "type-ahead"}) {
            QTest::addRow("%s, %s", gesture, duringTheRun ? "run" : "box") << duringTheRun << QString(gesture);
        }
    }
}

// While the box asks and while the run goes, A stays the folder it runs on, whatever the user does in its
// tree; once the command has ended, the tree chooses again.
void WindowsTest::busyTreesKeepTheRunningPair()
{
    QFETCH(bool, duringTheRun);
    QFETCH(QString, gesture);
    auto owned = std::make_unique<HeldPairStore>();
    HeldPairStore& store = *owned;
    Windows windows(std::move(owned));
    // Before the window goes, or it would wait for its run for ever.
    const auto releaseTheRun = qScopeGuard([&store] { store.release(); });
    FolderFixture::makeFiles(windows.folders.A(), {"a.txt"});
    QVERIFY(windows.shownWithRootListed("tva", 2));
    windows.clickFolder("tva", windows.folders.A());
    windows.clickFolder("tvb", windows.folders.B());
    // Three ways to move the choice of tree A to the folder of B, all of which work while the
    // window is idle.
    const auto tryToChooseB = [&] {
        if (gesture == "click") {
            windows.clickFolder("tva", windows.folders.B());
        } else if (gesture == "arrow") {
            QTest::keyClick(windows.tree("tva"), Qt::Key_Down);
        } else {
            // A new search starts below the current row: at "Côté B".
            QTest::keyClicks(windows.tree("tva"), "C");
        }
    };
    ChoiceOnA busy;
    // Tries the gesture and then looks, in one go, so that the same steps serve both for the open
    // box and for the held run.
    const auto lookWhileBusy = [&] {
        tryToChooseB();
        busy = LookAtA(windows);
    };

    if (duringTheRun) {
        windows.press("Button3");
        QTRY_VERIFY_WITH_TIMEOUT(store.holding, runTimeoutMs);
        // The run is held in its commit here, so it is certainly still under way while the tree is
        // tried.
        lookWhileBusy();
        store.release();
    } else {
        windows.press("Button3", ConfirmationAnswerer::Cancel);
        // Runs from the answerer while the box is up; the box is then cancelled, and the command
        // ends without a run.
        windows.confirmation->whenShown = lookWhileBusy;
    }
    QVERIFY(windows.finished.wait(runTimeoutMs));

    QCOMPARE(busy.choice, Bytes(windows.folders.A()));
    QCOMPARE(busy.label, windows.folders.A());
    QCOMPARE(busy.highlighted, QStringList{windows.folders.A()});
    // Opening the folder elsewhere changes nothing in the pair and stays available; renaming and
    // creating do not.
    QCOMPARE(busy.offered, QStringList{"Ouvrir dans le gestionnaire de fichiers"});
    QVERIFY(!busy.renameOpened);
    QCOMPARE(windows.form.findChild<ElidedLabel*>("pathB")->fullText(), windows.folders.B());
    QCOMPARE(OfferedOn(windows.tree("tva"), windows.model("tva")->index(windows.folders.A())),
             QStringList({"Ouvrir dans le gestionnaire de fichiers", "Renommer", "Nouveau dossier"}));
    // The same gesture as before now does change the choice. This also shows that it had failed
    // because the window was busy, not because the test missed the row.
    tryToChooseB();
    QCOMPARE(windows.form.Selection('A'), Bytes(windows.folders.B()));
    QCOMPARE(windows.form.findChild<ElidedLabel*>("pathA")->fullText(), windows.folders.B());
}

// The run goes on with the folder it opened: until it ends, its label says which.
void WindowsTest::vanishedChoiceWaitsForTheRunsEnd()
{
    auto owned = std::make_unique<HeldPairStore>();
    HeldPairStore& store = *owned;
    Windows windows(std::move(owned));
    const auto releaseTheRun = qScopeGuard([&store] { store.release(); });
    FolderFixture::makeFiles(windows.folders.A(), {"a.txt"});
    QVERIFY(windows.shownWithRootListed("tva", 2));
    windows.clickFolder("tva", windows.folders.A());
    windows.clickFolder("tvb", windows.folders.B());
    const auto* pathA = windows.form.findChild<ElidedLabel*>("pathA");

    windows.press("Button3");
    QTRY_VERIFY_WITH_TIMEOUT(store.holding, runTimeoutMs);
    // The run has opened the folder and is held, so the removal falls into the middle of it.
    QVERIFY(QDir(windows.folders.A()).removeRecursively());
    // The tree has seen the removal by now; that the choice still stands is therefore on purpose
    // and not for want of notice.
    QVERIFY(windows.listed("tva", windows.folders.root(), 1));
    QCoreApplication::processEvents();
    QCOMPARE(windows.form.Selection('A'), Bytes(windows.folders.A()));
    QCOMPARE(pathA->fullText(), windows.folders.A());

    store.release();
    QVERIFY(windows.finished.wait(runTimeoutMs));
    // What was put off during the run is done after it: the choice goes and the label says so.
    QTRY_VERIFY(windows.form.Selection('A').isEmpty());
    QCOMPARE(pathA->fullText(), "Aucun dossier choisi");
}

void WindowsTest::sameNameInTwoFoldersGivesLinesToldApart()
{
    Windows windows;
    FolderFixture::makeFiles(windows.folders.A(), {"2001/IMG_0001.JPG", "2002/IMG_0001.JPG"});
    // The folders are there beforehand, so the journal has no lines about creating them and
    // exactly two about the copies.
    QVERIFY(QDir(windows.folders.B()).mkpath("2001"));
    QVERIFY(QDir(windows.folders.B()).mkpath("2002"));
    windows.chooseBothSides();

    QVERIFY(windows.run("Button3"));

    const JournalModel& lines = windows.form.journal().lines();
    QCOMPARE(lines.rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        // Row 0 is about 2001/ and row 1 about 2002/: the file names are equal, so the folder has
        // to be part of the line.
        const QString folder = QString("200%1/").arg(row + 1);
        QCOMPARE(lines.index(row, JournalModel::TextColumn).data().toString(),
                 "Fichier " + folder + "IMG_0001.JPG copié dans B car il n'existait pas.");
        QCOMPARE(lines.index(row, JournalModel::FolderColumn).data().toString(), "B/" + folder);
        // The tooltip gives the full path of the folder on the side written to.
        QVERIFY(lines.index(row, JournalModel::TextColumn)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .contains("Dossier : " + QDir(windows.folders.B()).filePath(folder)));
    }
}

// After a run where one copy failed and one file replaced an older version.
void WindowsTest::journalMarksFailuresAndTellsOfKeptVersions()
{
    Windows windows;
    FolderFixture::makeFiles(windows.folders.A(), {"a.txt", "b.txt"});
    FolderFixture::makeFiles(windows.folders.B(), {"a.txt"});
    // A folder in the place of the file b.txt makes its copy fail, whoever runs the test.
    QVERIFY(QDir(windows.folders.B()).mkdir("b.txt"));
    QFile old(QDir(windows.folders.B()).filePath("a.txt"));
    QVERIFY(old.open(QIODevice::ReadWrite));
    // A day older than A's version, so this one is replaced and kept in the trash, which gives the
    // notice checked below.
    QVERIFY(old.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    old.close();
    windows.chooseBothSides();
    windows.form.show();
    UrlRecorder opener;
    // Catches the address that the trash button opens, so no file manager is started. The last
    // argument is the name of the recorder's slot.
    QDesktopServices::setUrlHandler("trash", &opener, "open");
    // A box, should the trash not open, is answered rather than left waiting.
    const ModalBoxAnswerer answerer;
    const auto forget = qScopeGuard([] { QDesktopServices::unsetUrlHandler("trash"); });

    QVERIFY(windows.run("Button3"));

    TLogForm& journal = windows.form.journal();
    const JournalModel& lines = journal.lines();
    QCOMPARE(lines.rowCount(), 2);
    QCOMPARE(lines.failureCount(), 1u);
    // The order of the two lines is left open: the failure is looked for, and the other row is 1
    // minus it.
    const int failure = lines.index(0, 0).data(JournalModel::FailureRole).toBool() ? 0 : 1;
    QVERIFY(lines.index(failure, 0).data().toString().startsWith("Échec de la copie du fichier b.txt"));
    QVERIFY(!lines.index(failure, 0).data(Qt::DecorationRole).isNull());
    QVERIFY(lines.index(1 - failure, 0).data(Qt::DecorationRole).isNull());
    auto* view = journal.findChild<QTreeView*>("Memo1");
    // The filter works on the view alone: the journal keeps both lines, while the view's model has
    // one.
    journal.findChild<QCheckBox*>("failuresOnly")->click();
    QCOMPARE(view->model()->rowCount(), 1);
    QCOMPARE(view->model()->index(0, 0).data().toString(), lines.index(failure, 0).data().toString());
    QCOMPARE(journal.findChild<QLabel*>("trashNotice")->text(), "1 version remplacée a été mise dans la corbeille.");
    QVERIFY(journal.findChild<QWidget*>("trashBar")->isVisible());
    journal.findChild<QPushButton*>("openTrash")->click();
    QCOMPARE(opener.opened, QStringList{"trash:/"});
    QVERIFY(!answerer.answered);
    // Beside the main window, never over its status line and buttons.
    const QRect statusAndButtons(windows.form.findChild<QLabel*>("Label3")->mapToGlobal(QPoint(0, 0)),
                                 windows.form.frameGeometry().bottomRight());
    QVERIFY(!journal.frameGeometry().intersects(statusAndButtons));
    // Escape closes it once the run is over, Ctrl+J brings it back.
    QTest::keyClick(view, Qt::Key_Escape);
    QVERIFY(!journal.isVisible());
    windows.form.activateWindow();
    // Shortcuts go to the active window, and the journal was the last one in use.
    QVERIFY(QTest::qWaitForWindowActive(&windows.form));
    QTest::keyClick(&windows.form, Qt::Key_J, Qt::ControlModifier);
    QVERIFY(journal.isVisible());
}

// The reason at the end of a long failure is in sight, however narrow the window; the folder stays in the
// first column, as wide as it was, and no click scrolls it away.
void WindowsTest::journalLinesWrapWithinTheWindowBesideTheirFolder()
{
    TForm1 form;
    TLogForm& journal = form.journal();
    // A copy, so that the lines shared with other tests keep their texts.
    std::vector<JournalLine> lines = markedLines;
    // Two long words with a space between them: the text is far wider than a narrow window and has
    // places where it can break.
    lines[1].text = "Échec de la copie du fichier " + std::string(40, 'x') + " " + std::string(30, 'y') +
                    ".txt dans B : Permission denied.";
    journal.JournalAdd(lines);
    form.showJournal();
    QVERIFY(QTest::qWaitForWindowExposed(&journal));
    auto* view = journal.findChild<QTreeView*>("Memo1");
    const QModelIndex failure = view->model()->index(1, JournalModel::TextColumn);
    const QModelIndex folder = failure.siblingAtColumn(JournalModel::FolderColumn);
    const auto inSight = [&](const QModelIndex& index) {
        QCoreApplication::processEvents();
        const QRect cell = view->visualRect(index);
        return cell.left() >= 0 && cell.right() < view->viewport()->width();
    };
    const int folderWidth = view->columnWidth(JournalModel::FolderColumn);

    // First as narrow as the window allows, then 300 pixels wider than it is by then.
    for (const int width : {journal.minimumSizeHint().width(), journal.width() + 300}) {
        journal.resize(width, journal.height());
        QTRY_VERIFY(inSight(failure));
        QVERIFY(inSight(folder));
        QCOMPARE(view->header()->visualIndex(JournalModel::FolderColumn), 0);
        QCOMPARE(view->columnWidth(JournalModel::FolderColumn), folderWidth);
        // The two columns fill the view exactly, so there is nothing to scroll sideways to.
        QCOMPARE(view->columnWidth(JournalModel::FolderColumn) + view->columnWidth(JournalModel::TextColumn),
                 view->viewport()->width());
        // A click makes a view bring the cell into sight; had the text been wider than the window,
        // this would push the folder out on the left.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(failure).center());
        QVERIFY(inSight(folder));
    }
    // Wrapped rather than cut: the row is several lines tall where the window is narrow.
    journal.resize(journal.minimumSizeHint().width(), journal.height());
    QTRY_VERIFY(view->visualRect(failure).height() >= 2 * view->fontMetrics().lineSpacing());
}

void WindowsTest::journalShowsOnlyTheLinesAsked_data()
{
    QTest::addColumn<bool>("failuresOnly");
    QTest::addColumn<bool>("conflictsOnly");
    QTest::addColumn<QList<int>>("shown");

    // The numbers are positions in the shared list: 0 went well, 1 failed and 2 is a conflict.
    QTest::newRow("all") << false << false << QList<int>{0, 1, 2};
    QTest::newRow("failures") << true << false << QList<int>{1};
    QTest::newRow("conflicts") << false << true << QList<int>{2};
    // The two boxes add up: with both ticked a line is shown if it is either, not only if it is
    // both.
    QTest::newRow("failures and conflicts") << true << true << QList<int>{1, 2};
}

void WindowsTest::journalShowsOnlyTheLinesAsked()
{
    QFETCH(bool, failuresOnly);
    QFETCH(bool, conflictsOnly);
    QFETCH(QList<int>, shown);
    TForm1 form;
    TLogForm& journal = form.journal();
    journal.JournalAdd(markedLines);
    form.showJournal();

    journal.findChild<QCheckBox*>("failuresOnly")->setChecked(failuresOnly);
    journal.findChild<QCheckBox*>("conflictsOnly")->setChecked(conflictsOnly);

    const QAbstractItemModel* viewed = journal.findChild<QTreeView*>("Memo1")->model();
    QStringList expected;
    for (const int line : shown) {
        expected << QString::fromStdString(markedLines[line].text);
    }
    QStringList seen;
    // Read through the view's model, in the order shown, which must be the journal's own.
    for (int row = 0; row < viewed->rowCount(); ++row) {
        seen << viewed->index(row, JournalModel::TextColumn).data().toString();
    }
    QCOMPARE(seen, expected);
    // In the label the ampersand marks the n as the mnemonic key.
    QCOMPARE(journal.findChild<QCheckBox*>("conflictsOnly")->text(), "Seulement les co&nflits");
}

void WindowsTest::markedLinesAreReadableOnTheirRows_data()
{
    QTest::addColumn<QPalette>("palette");

    // create hands over a new object that the caller owns, hence the unique_ptr; the palette is
    // copied into the row before it goes.
    std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
    QTest::newRow("light") << fusion->standardPalette();
    QTest::newRow("dark") << DarkPalette();
}

// Failures and conflicts each in a colour of their own, with an icon of their own, which a screen reader
// names; every text readable on its row, selected or not.
void WindowsTest::markedLinesAreReadableOnTheirRows()
{
    QFETCH(QPalette, palette);
    const QPalette desktopPalette = QApplication::palette();
    const auto restorePalette = qScopeGuard([&] { QApplication::setPalette(desktopPalette); });
    // Set before the form is made, so that the window and its colours start out from this palette.
    QApplication::setPalette(palette);
    TForm1 form;
    TLogForm& journal = form.journal();
    journal.JournalAdd(markedLines);
    const QPalette rows = journal.findChild<QTreeView*>("Memo1")->palette();
    const auto line = [&](int row) {
        return journal.lines().index(row, JournalModel::TextColumn);
    };

    QList<QColor> colours;
    // Row 1 is the failure and row 2 the conflict; row 0, which went well, is looked at further
    // down.
    for (const int row : {1, 2}) {
        const QColor colour = line(row).data(Qt::ForegroundRole).value<QBrush>().color();
        // Rows alternate between these two backgrounds, and filtering can put a line on either.
        for (const QPalette::ColorRole background : {QPalette::Base, QPalette::AlternateBase}) {
            QVERIFY2(ContrastRatio(colour, rows.color(background)) >= readableContrast,
                     qPrintable(QStringLiteral("%1 on %2").arg(colour.name(), rows.color(background).name())));
        }
        colours << colour;
    }
    // A selection is drawn in other colours while its window is not active, so both states are
    // measured.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        QVERIFY(ContrastRatio(rows.color(group, QPalette::HighlightedText), rows.color(group, QPalette::Highlight)) >=
                readableContrast);
    }
    QVERIFY(colours[0] != colours[1]);
    QVERIFY(!line(1).data(Qt::DecorationRole).isNull() && !line(2).data(Qt::DecorationRole).isNull());
    // Equal cache keys would mean the same icon for both, and the two kinds could then be told
    // apart by colour alone.
    QVERIFY(line(1).data(Qt::DecorationRole).value<QIcon>().cacheKey() !=
            line(2).data(Qt::DecorationRole).value<QIcon>().cacheKey());
    // A line that went well has no colour and no icon of its own and takes those of the view.
    QVERIFY(line(0).data(Qt::ForegroundRole).isNull() && line(0).data(Qt::DecorationRole).isNull());
    // This text already begins with "Conflit", so nothing is put in front of it for the screen
    // reader.
    QCOMPARE(line(2).data(Qt::AccessibleTextRole).toString(), line(2).data().toString());
    QCOMPARE(line(2).data(JournalModel::ConflictRole).toBool(), true);
    // Here the text does not say by itself that it is a conflict, so the spoken one gets the word
    // in front, while the colour and the icon say it on the screen.
    journal.JournalAdd({{"Le fichier d.txt a changé des deux côtés : rien n'a été copié.", "", 'A', false, true}});
    QCOMPARE(line(3).data(Qt::AccessibleTextRole).toString(),
             "Conflit : Le fichier d.txt a changé des deux côtés : rien n'a été copié.");
}

// The journal's first size and the main window's headings are made for the desktop's font.
void WindowsTest::journalAndHeadingsGrowWithTheFont()
{
    QSize journalSize;
    qreal headingSize = 0;
    {
        TForm1 form;
        // Taken from a form in a block of its own, which is gone before the font changes: these
        // are the sizes at the desktop's normal font.
        journalSize = form.journal().size();
        headingSize = form.findChild<QLabel*>("Label1")->font().pointSizeF();
    }
    // In force for the form made next and until the end of the test.
    const auto restoreFont = DesktopFontAt(20);
    TForm1 form;
    TLogForm& journal = form.journal();

    QVERIFY2(journal.width() > journalSize.width() && journal.height() > journalSize.height(),
             qPrintable(QStringLiteral("%1x%2").arg(journal.width()).arg(journal.height())));
    QCOMPARE(journal.findChild<QTreeView*>("Memo1")->header()->font().pointSize(), 20);
    QCOMPARE(journal.findChild<QCheckBox*>("conflictsOnly")->font().pointSize(), 20);
    for (const char* heading : {"Label1", "Label2"}) {
        const QFont font = form.findChild<QLabel*>(heading)->font();
        // The headings have to grow with the font and also stay larger than the 20 points of the
        // ordinary text.
        QVERIFY(font.pointSizeF() > headingSize && font.pointSizeF() > 20);
        QVERIFY(font.bold());
    }
}

// Both windows come back at the size and place the user left them, in a new session.
void WindowsTest::windowSizesAreRememberedForTheNextSession()
{
    QRect mainLeft;
    QRect journalLeft;
    {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.showJournal();
        QVERIFY(QTest::qWaitForWindowExposed(&form.journal()));
        // Within the screen, and the journal clear of the main window's status line and buttons.
        form.setGeometry(form.geometry().adjusted(-20, -10, 10, 10));
        form.journal().setGeometry(QRect(10, 40, 420, 200));
        // Read back rather than taken from the numbers set, in case the window system adjusted
        // them.
        mainLeft = form.geometry();
        journalLeft = form.journal().geometry();
        // The first session ends with the window being closed by its user; the block then destroys
        // the form.
        QVERIFY(form.close());
    }
    TForm1 form;
    form.show();
    form.showJournal();

    QCOMPARE(form.geometry(), mainLeft);
    QCOMPARE(form.journal().geometry(), journalLeft);
}

void WindowsTest::journalButtonsAnswerAScreenReaderAtOnce_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("shown");

    QTest::newRow("Journal") << "journalButton"
                             << "TLogForm";
    QTest::newRow("its menu") << "journalMenuButton"
                              << "journalMenu";
}

// A screen reader presses a button's first action; it must answer at once, not wait on a menu's loop.
void WindowsTest::journalButtonsAnswerAScreenReaderAtOnce()
{
    QFETCH(QString, button);
    QFETCH(QString, shown);
    Windows windows;
    QVERIFY(windows.shown());
    // Goes through the accessibility interface, as a screen reader does, and not through a click
    // or a key.
    QAccessibleActionInterface* actions =
        QAccessible::queryAccessibleInterface(windows.form.findChild<QToolButton*>(button))->actionInterface();
    QVERIFY(actions);
    QCOMPARE(actions->actionNames().value(0), QAccessibleActionInterface::pressAction());
    bool pressed = false;
    bool waited = false;
    // Runs only from an event loop the press would wait in; otherwise once the press has answered.
    QTimer::singleShot(0, [&] {
        if (!pressed) {
            waited = true;
            if (QWidget* popup = QApplication::activePopupWidget()) {
                popup->close();
            }
        }
    });

    // Returns at once if the button behaves. If it opened its menu with a loop of its own, the
    // timer above would fire inside this call, note the wait and close the menu, so that the test
    // fails instead of hanging.
    actions->doAction(QAccessibleActionInterface::pressAction());
    pressed = true;

    QVERIFY(!waited);
    // Either the journal window or the menu, found by its object name, is already visible when the
    // press has answered.
    QVERIFY(windows.form.findChild<QWidget*>(shown)->isVisible());
    // Lets the queued timer run while the two flags it refers to still exist.
    QCoreApplication::processEvents();
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
    }
}

// A key's trash is its files folder, as file managers show it; with several, each is offered.
void WindowsTest::trashButtonOpensTheTrashesThatHoldTheVersions()
{
    Windows windows;
    QTemporaryDir keyTrash;
    // The home trash carries neither a name nor a folder here: it is opened under an address of
    // its own.
    const TrashUsed home{TrashUsed::Drive::Home, "", ""};
    const TrashUsed key{TrashUsed::Drive::Removable, "CLE_USB", keyTrash.path().toStdString()};
    TLogForm& journal = windows.form.journal();
    auto* button = journal.findChild<QPushButton*>("openTrash");
    UrlRecorder opener;
    QDesktopServices::setUrlHandler("trash", &opener, "open");
    // A trash on another drive is opened as an ordinary folder, so this second scheme has to be
    // caught too.
    QDesktopServices::setUrlHandler("file", &opener, "open");
    const ModalBoxAnswerer answerer;
    const auto forget = qScopeGuard([] {
        QDesktopServices::unsetUrlHandler("trash");
        QDesktopServices::unsetUrlHandler("file");
    });

    // With one trash the button opens it directly and needs no menu.
    journal.showKeptVersions(1, {key});
    QVERIFY(!button->menu());
    button->click();
    QCOMPARE(opener.opened, QStringList{QUrl::fromLocalFile(keyTrash.path()).toString()});

    opener.opened.clear();
    // With two the button gets a menu. The key is passed first, but the home trash must be offered
    // first.
    journal.showKeptVersions(2, {key, home});
    QVERIFY(button->menu());
    const QList<QAction*> choices = button->menu()->actions();
    QCOMPARE(choices.size(), 2);
    QCOMPARE(choices[0]->text(), "La corbeille");
    QCOMPARE(choices[1]->text(), "La corbeille de la clé CLE_USB");
    choices[0]->trigger();
    choices[1]->trigger();
    // Each entry opens its own trash: the first the one of the desktop, the second the files
    // folder of the key.
    QCOMPARE(opener.opened, (QStringList{"trash:/", QUrl::fromLocalFile(keyTrash.path()).toString()}));
    QVERIFY(!answerer.answered);

    journal.clearJournal();
    // Clearing the journal takes the menu away with it, so a later run does not offer the trashes
    // of this one.
    QVERIFY(!button->menu());
}

void WindowsTest::commandsHaveMnemonicsAndTabGoesLeftToRight()
{
    Windows windows;
    QVERIFY(windows.shown());
    // Each shortcut is the mnemonic letter marked in the button's text: A and B for the side that
    // is updated, S for synchronising.
    QCOMPARE(windows.button("Button2")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_A));
    QCOMPARE(windows.button("Button1")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_S));
    QCOMPARE(windows.button("Button3")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_B));
    QCOMPARE(windows.button("Button1")->text().remove('&'), "Synchroniser ( A <-> B )");
    QVERIFY(windows.button("Button1")->toolTip().contains("Rien n'est jamais supprimé"));
    windows.tree("tva")->setFocus();

    // Follows the keyboard focus over four presses of Tab, starting from tree A, and notes the
    // object names on the way.
    QStringList order{QApplication::focusWidget()->objectName()};
    for (int step = 0; step < 4; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }

    QCOMPARE(order, QStringList({"tva", "tvb", "Button2", "Button1", "Button3"}));
}

void WindowsTest::refusedRenameSaysWhy_data()
{
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("reason");

    // The reason is the system's own message in its own language, so it is asked for here instead
    // of being written out.
    QTest::newRow("name taken") << "Côté B" << QString::fromLocal8Bit(std::strerror(EEXIST));
    // No system call can report this, since a slash would be read as a path; the message is the
    // program's.
    QTest::newRow("slash") << "a/b"
                           << "un nom ne peut pas contenir « / »";
}

void WindowsTest::refusedRenameSaysWhy()
{
    QFETCH(QString, newName);
    QFETCH(QString, reason);
    Windows windows;
    QVERIFY(windows.shownWithRootListed("tva", 2));
    windows.clickFolder("tva", windows.folders.A());
    const ModalBoxAnswerer answerer;

    QTest::keyClick(windows.tree("tva"), Qt::Key_F2);
    auto* editor = windows.tree("tva")->findChild<QLineEdit*>();
    QVERIFY(editor && editor->isVisible());
    editor->setText(newName);
    // Return takes the new name over and so brings about the refusal.
    QTest::keyClick(editor, Qt::Key_Return);

    QTRY_VERIFY(answerer.answered);
    QCOMPARE(answerer.text, QStringLiteral("Impossible de renommer « Côté A » en « %1 » : %2.").arg(newName, reason));
    // No files anywhere, and both folders still under their names: the refused rename left nothing
    // behind.
    QCOMPARE(FolderFixture::filesUnder(windows.folders.root()), QStringList{});
    QVERIFY(QFileInfo(windows.folders.A()).isDir() && QFileInfo(windows.folders.B()).isDir());
    QCOMPARE(windows.form.Selection('A'), Bytes(windows.folders.A()));
}

void WindowsTest::newFolderIsCreatedAndRenamedInPlace()
{
    Windows windows;
    QVERIFY(windows.shown());
    FolderTreeView* tree = windows.tree("tva");
    const QModelIndex folderA = windows.model("tva")->index(windows.folders.A());
    tree->scrollTo(folderA);
    // As in the rename test, the entry is chosen from inside the menu's own event loop.
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        const QList<QAction*> actions = menu->actions();
        const auto newFolder = std::find_if(actions.begin(), actions.end(),
                                            [](QAction* action) { return action->text() == "Nouveau dossier"; });
        QVERIFY(newFolder != actions.end());
        menu->setActiveAction(*newFolder);
        QTest::keyClick(menu, Qt::Key_Return);
    });

    emit tree->customContextMenuRequested(tree->visualRect(folderA).center());

    // Checked without waiting: the folder exists as soon as the menu has closed.
    QVERIFY(QFileInfo(QDir(windows.folders.A()).filePath("Nouveau dossier")).isDir());
    // The editor must outlive the closing of the menu.
    QCoreApplication::processEvents();
    auto* editor = tree->findChild<QLineEdit*>();
    QVERIFY(editor && editor->isVisible());
    // The provisional name is selected, so that typing replaces it instead of adding to it.
    QCOMPARE(editor->selectedText(), "Nouveau dossier");
    QTest::keyClicks(editor, "Photos 2001");
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(QFileInfo(QDir(windows.folders.A()).filePath("Photos 2001")).isDir());
    // Nothing was chosen, so nothing is highlighted.
    QCoreApplication::processEvents();
    QVERIFY(tree->selectionModel()->selectedIndexes().isEmpty());
    QVERIFY(windows.form.Selection('A').isEmpty());
    // The folder was renamed and not created a second time under the name typed.
    QVERIFY(!QFileInfo::exists(QDir(windows.folders.A()).filePath("Nouveau dossier")));
}

void WindowsTest::buttonsFitTheirTextsAtAnyFont_data()
{
    QTest::addColumn<int>("desktopPointSize");

    // Zero leaves the desktop's font as it is.
    QTest::newRow("default font") << 0;
    QTest::newRow("12 pt") << 12;
    QTest::newRow("20 pt") << 20;
}

// Left to right, in the order Tab takes them, each as wide as its text, and the trees take the room a
// larger window gives.
void WindowsTest::buttonsFitTheirTextsAtAnyFont()
{
    QFETCH(int, desktopPointSize);
    const QFont desktopFont = QApplication::font();
    const auto restoreFont = qScopeGuard([&] { QApplication::setFont(desktopFont); });
    // The font has to be in place before the form is made, as its layout is worked out from it.
    if (desktopPointSize > 0) {
        QFont larger = desktopFont;
        larger.setPointSize(desktopPointSize);
        QApplication::setFont(larger);
    }
    TForm1 form;
    form.show();
    form.showJournal();
    const auto widget = [](const QWidget& window, const char* name) {
        return window.findChild<QWidget*>(name);
    };
    // Listed from left to right, the order in which the loop below compares neighbours.
    const QList<QWidget*> buttons{widget(form, "Button2"), widget(form, "Button1"), widget(form, "Button3")};
    const auto fitsItsText = [](const QWidget* button) {
        // The size hint is the room that Qt reckons the text needs with its margins; a narrower
        // button would cut it off.
        return button->width() >= button->sizeHint().width();
    };

    for (int index = 0; index < buttons.size(); ++index) {
        QVERIFY2(fitsItsText(buttons[index]), qPrintable(buttons[index]->objectName()));
        // A button starts to the right of where the previous one ends, so none overlaps another;
        // the first has no neighbour to compare with.
        QVERIFY(index == 0 || buttons[index]->x() > buttons[index - 1]->geometry().right());
    }
    for (const char* name : {"Button1", "previousJournals"}) {
        QVERIFY2(fitsItsText(widget(form.journal(), name)), name);
    }
    const QSize treeBefore = widget(form, "tva")->size();
    form.resize(form.size() + QSize(400, 300));
    // The two trees share the extra width of 400 equally, 200 each, and both take the full 300 in
    // height. The layout follows in later events, hence the wait.
    QTRY_COMPARE(widget(form, "tva")->size(), treeBefore + QSize(200, 300));
    // An odd width cannot be halved, so the trees may differ by one pixel.
    QVERIFY(qAbs(widget(form, "tvb")->width() - widget(form, "tva")->width()) <= 1);
}

void WindowsTest::labelsAreTallEnoughForTheirFont_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("below");
    QTest::addColumn<int>("desktopPointSize");

    // The second column names the widget under the label, which the label must not reach into.
    QTest::newRow("Répertoire A") << "Label1"
                                  << "tva" << 0;
    QTest::newRow("Répertoire B") << "Label2"
                                  << "tvb" << 0;
    QTest::newRow("status") << "Label3"
                            << "Button1" << 0;
    QTest::newRow("status, larger desktop font") << "Label3"
                                                 << "Button1" << 12;
}

void WindowsTest::labelsAreTallEnoughForTheirFont()
{
    QFETCH(QString, label);
    QFETCH(QString, below);
    QFETCH(int, desktopPointSize);
    const QFont desktopFont = QApplication::font();
    const auto restoreFont = qScopeGuard([&] { QApplication::setFont(desktopFont); });
    if (desktopPointSize > 0) {
        QFont larger = desktopFont;
        larger.setPointSize(desktopPointSize);
        QApplication::setFont(larger);
    }
    TForm1 form;
    form.show();

    const auto* text = form.findChild<QLabel*>(label);
    // Shorter than a line of its font, a label cuts off the bottom of its letters.
    QVERIFY2(
        text->height() >= text->fontMetrics().height(),
        qPrintable(QStringLiteral("%1 px for a %2 px line").arg(text->height()).arg(text->fontMetrics().height())));
    // Tall enough must not mean overlapping: the label's last pixel row lies above the top of the
    // widget below it.
    QVERIFY(text->geometry().bottom() < form.findChild<QWidget*>(below)->y());
}

void WindowsTest::closingDuringARunStopsItThenCloses()
{
    Windows windows;
    const QStringList files = FolderFixture::makeManyFiles(windows.folders.A(), manyFiles);
    windows.chooseBothSides();
    windows.form.show();
    bool visibleAfterClose = false;
    // Queued, because the event loop that the command needs starts only with exec further down.
    QTimer::singleShot(0, [&] { windows.press("Button3"); });
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
        // Closes the window at the first sign of copying, which comes after the look ahead and its
        // box.
        if (windows.status().startsWith("Mise à jour de B : ")) {
            poll.stop();
            windows.form.close();
            // Read right after closing: the window must still be there, since it has a run to stop
            // first.
            visibleAfterClose = windows.form.isVisible();
        }
    });
    poll.start(5);
    // A way out if the window never closes: exec then returns 1 and the comparison below fails
    // instead of hanging.
    QTimer::singleShot(runTimeoutMs, [] { QCoreApplication::exit(1); });

    // Returns 0 when the last window has closed, which ends the application by itself.
    QCOMPARE(QApplication::exec(), 0);

    QVERIFY(visibleAfterClose);
    QVERIFY(!windows.form.isVisible());
    // Closing stops the run in the same way as the stop button: the line is in the journal, and
    // the file in hand is finished, as the last check shows.
    QCOMPARE(windows.journalLines().back(), "Arrêt demandé.");
    const QStringList copied = FolderFixture::filesUnder(windows.folders.B());
    QVERIFY(copied.size() < files.size());
    QVERIFY(CopiesAreComplete(windows, copied));
}

int main(int argc, char* argv[])
{
    // The settings and kept journals of a test run stay in a folder of their own.
    const QTemporaryDir home;
    // These three have to be set before the application is made and before any settings are read:
    // the folders are taken from the environment. The temporary folder is declared first and so
    // outlives the application and the tests.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
    qputenv("XDG_STATE_HOME", QFile::encodeName(home.filePath("state")));
    // The freedesktop.org rules place the home trash below this folder, so the versions replaced
    // by the tests do not end up in the trash of whoever runs them.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("data")));
    Application application(argc, argv);
    WindowsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WindowsTest.moc"
