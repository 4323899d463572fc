/*
 * Tests the exclusion rules of a pair of folders from three sides: the commands that apply them,
 * the dialog that edits them and the journal that lists what they left out. Most tests fill the
 * folders of a Windows fixture, store rules through the helpers below, then press a button or open
 * the dialog and compare texts and files. The rules are kept outside both folders, under the state
 * folder that main points to a temporary place before the application is made.
 */
#include "run/PairExclusions.h"
#include "tests/ui/FolderFixture.h"
#include "tests/ui/ModalBoxAnswerer.h"
#include "tests/ui/Windows.h"
#include "ui/Application.h"
#include "ui/ExclusionsDialog.h"
#include "ui/JournalModel.h"
#include "ui/slogform.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

namespace {

// A file for each kind the rules below tell apart: a folder and two files to leave out, one to copy.
const QStringList filesOfA{"cache/c.txt", "a.tmp", "notes/b.tmp", "notes/garder.txt", ".cachés/h.txt"};
const QString rules = "cache/\n*.tmp\n";

QString FolderOf(const QString& path)
{
    return QFileInfo(path).path();
}

// The functions for the rules take a folder as bytes in a std::string, not as a QString.
std::string Path(const QString& folder)
{
    return Bytes(folder).toStdString();
}

// Stores the rules without going through the dialog, so that a test can set what the dialog or a
// command will find.
void SetRules(const Windows& windows, const QString& text)
{
    SetPairRulesText(Path(windows.folders.A()), Path(windows.folders.B()), text.toStdString());
}

// Reads back what is kept, which may differ from the text typed in an open dialog.
QString RulesOf(const Windows& windows)
{
    return QString::fromStdString(PairRulesText(Path(windows.folders.A()), Path(windows.folders.B())));
}

QString RulesFile(const Windows& windows)
{
    return QString::fromStdString(PairRulesFile(Path(windows.folders.A()), Path(windows.folders.B())));
}

// The dialog of the pair, its first count shown.
struct OpenDialog {
    // Building the dialog loads the rules kept for the pair, so a test has to call SetRules before
    // this.
    explicit OpenDialog(const Windows& windows)
        : dialog(Bytes(windows.folders.A()), Bytes(windows.folders.B()))
    {
    }

    // The widgets are found by object name, so a name changed in the dialog makes these lookups
    // return null.
    QString rules() const { return dialog.findChild<QPlainTextEdit*>("rules")->toPlainText(); }
    QString count() const { return dialog.findChild<QLabel*>("count")->text(); }
    QPushButton* ok() const { return dialog.findChild<QDialogButtonBox*>("buttons")->button(QDialogButtonBox::Ok); }
    void click(const char* button) { QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton); }
    // Waits for the count of the text as it is now, however many counts were under way.
    bool counted() { return counts.wait(runTimeoutMs); }

    ExclusionsDialog dialog;
    // Declared after the dialog because it is built from its address; members are built in the
    // order they are declared. It catches the counts shown from then on.
    QSignalSpy counts{&dialog, &ExclusionsDialog::countShown};
};

} // namespace

class ExclusionsTest : public QObject {
    Q_OBJECT

private slots:
    void confirmationTellsWhatTheRulesLeaveOut_data();
    void confirmationTellsWhatTheRulesLeaveOut();
    void unusableRulesRefuseTheCommand_data();
    void unusableRulesRefuseTheCommand();
    void exclusionsCommandNeedsAPairAndNoRun();
    void dialogCountsWhatItsTextLeavesOut_data();
    void dialogCountsWhatItsTextLeavesOut();
    void readyMadeLinesAreAddedOnce();
    void invalidLineIsShownAndCannotBeKept();
    void okKeepsTheRulesCancelDoesNot_data();
    void okKeepsTheRulesCancelDoesNot();
    void rulesThatCannotBeKeptKeepTheDialogOpen();
    void journalListsWhatTheRulesLeftOutOnDemand();
};

// Each row gives the button to press, the files B starts with, the summary expected in the box and
// the files B holds in the end.
void ExclusionsTest::confirmationTellsWhatTheRulesLeaveOut_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("filesOfB");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QStringList>("filesOfBAfter");

    // Counted from filesOfA: the folder is cache/, the files are a.tmp and notes/b.tmp.
    // cache/c.txt goes with its folder and is not counted apart.
    const QString excluded = "Exclus par les règles : 1 dossier, 2 fichiers.";
    QTest::newRow("update B") << "Button3" << QStringList{}
                              << "A -> B : 1 fichier à copier (1 nouveau), 1 dossier à créer, 16 octets à écrire.\n" +
                                     excluded + "\n1 dossier caché de A ne sera pas copié (le journal dira lequel)."
                              << QStringList{"notes/garder.txt"};
    // With nothing else to copy, what is left out is the likeliest answer to "why not?".
    QTest::newRow("nothing else to copy")
        << "Button3" << QStringList{"notes/garder.txt"}
        << "Aucun fichier à copier.\n" + excluded + "\n1 dossier caché de A ne sera pas copié (le journal dira lequel)."
        << QStringList{"notes/garder.txt"};
    // Each pass leaves out what its own source holds.
    QTest::newRow("synchronise")
        << "Button1" << QStringList{"b.tmp"}
        << "A -> B : 1 fichier à copier (1 nouveau), 1 dossier à créer, 16 octets à écrire.\n" + excluded +
               "\n1 dossier caché de A ne sera pas copié (le journal dira lequel).\n"
               "B -> A : aucun fichier à copier.\n"
               "Exclus par les règles : 0 dossier, 1 fichier."
        << QStringList{"b.tmp", "notes/garder.txt"};
}

// The look ahead and the run leave out the same: what the box announced is what is copied.
void ExclusionsTest::confirmationTellsWhatTheRulesLeaveOut()
{
    QFETCH(QString, button);
    QFETCH(QStringList, filesOfB);
    QFETCH(QString, summary);
    QFETCH(QStringList, filesOfBAfter);
    Windows windows;
    FolderFixture::makeFiles(windows.folders.A(), filesOfA);
    FolderFixture::makeFiles(windows.folders.B(), filesOfB);
    windows.chooseBothSides();
    SetRules(windows, rules);

    QVERIFY(windows.run(button));

    QCOMPARE(windows.confirmation->summary, summary);
    QCOMPARE(FolderFixture::filesUnder(windows.folders.B()), filesOfBAfter);
    // Matters in the synchronise row, where B holds b.tmp: the pass from B to A has to leave it
    // out too.
    QVERIFY(!QFile::exists(windows.folders.A() + "/b.tmp"));
}

// The %1 in each warning is replaced in the test by the path of the rules file, which is not known
// before the folders exist.
void ExclusionsTest::unusableRulesRefuseTheCommand_data()
{
    QTest::addColumn<bool>("invalid");
    QTest::addColumn<QString>("warning");

    QTest::newRow("invalid line") << true << "Règle d'exclusion invalide (%1, ligne 2) : « [ » sans « ] »";
    // Root reads any file: a link to nothing cannot be read by anyone.
    QTest::newRow("unreadable") << false << "%1: " + QString::fromLocal8Bit(std::strerror(ENOENT));
}

// Run with fewer rules than the user wrote, a command would copy what the user meant to keep out.
void ExclusionsTest::unusableRulesRefuseTheCommand()
{
    QFETCH(bool, invalid);
    QFETCH(QString, warning);
    Windows windows;
    FolderFixture::makeFiles(windows.folders.A(), filesOfA);
    windows.chooseBothSides();
    const QString file = RulesFile(windows);
    // The file is put in place by hand, so the folder above it may not exist yet.
    QVERIFY(QDir().mkpath(FolderOf(file)));
    if (invalid) {
        QFile written(file);
        QVERIFY(written.open(QIODevice::WriteOnly));
        written.write("*.tmp\n[abc\n");
    } else {
        // The link is there but its target is not, so opening it fails with ENOENT, whose text the
        // row expects.
        QVERIFY(QFile::link(file + ".nulle-part", file));
    }
    // A QVERIFY that fails returns from the test at once; the guard removes the file on that way
    // out too.
    const auto removeRules = qScopeGuard([&file] { QFile::remove(file); });
    // A known text, so that the check of the status below shows that the command replaced it.
    windows.form.ShowStatus("état d'avant");
    const ModalBoxAnswerer answerer;

    windows.press("Button3");

    QTRY_COMPARE_WITH_TIMEOUT(windows.finished.count(), 1, runTimeoutMs);
    QVERIFY(answerer.answered);
    QCOMPARE(answerer.title, "Avertissement");
    QCOMPARE(answerer.text, warning.arg(file));
    // The refusal comes before the box that asks to confirm, so that box never showed.
    QVERIFY(!windows.confirmation->answered);
    QCOMPARE(windows.status(), "Rien n'a été copié.");
    QCOMPARE(FolderFixture::filesUnder(windows.folders.B()), QStringList{});
    QCOMPARE(windows.journalLines(), QStringList{});
    // The command is over once refused, and can be given again after the rules are mended.
    QVERIFY(windows.button("Button3")->isEnabled());
}

// The rules belong to a pair, and a command under way reads them: they are edited only between commands.
void ExclusionsTest::exclusionsCommandNeedsAPairAndNoRun()
{
    Windows windows;
    FolderFixture::makeManyFiles(windows.folders.A(), 1000);
    QVERIFY(windows.shown());
    QPushButton* exclusions = windows.button("exclusionsButton");
    QCOMPARE(exclusions->shortcut(), QKeySequence(Qt::ALT | Qt::Key_X));
    QVERIFY(!exclusions->isEnabled());
    windows.form.choose('A', Bytes(windows.folders.A()));
    // One side alone makes no pair, so the button waits for the second.
    QVERIFY(!exclusions->isEnabled());
    windows.form.choose('B', Bytes(windows.folders.B()));
    QVERIFY(exclusions->isEnabled());
    // Checks the tab order: Tab from Button3 has to land on the exclusions button.
    windows.button("Button3")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), exclusions);

    QTest::mouseClick(exclusions, Qt::LeftButton);
    // The click has returned with the dialog still open, so the dialog must not be opened by a
    // call that blocks until it closes.
    auto* dialog = windows.form.findChild<ExclusionsDialog*>();
    QVERIFY(dialog != nullptr);
    QTRY_VERIFY(dialog->isVisible());
    // Closed before the next command is given.
    dialog->reject();

    windows.press("Button3", ConfirmationAnswerer::Cancel);
    QVERIFY(!exclusions->isEnabled());
    // wait catches signals sent from here on, so the command has to be still under way when press
    // returns. A cancelled command ends with finished too, and gives the button back.
    QVERIFY(windows.finished.wait(runTimeoutMs));
    QVERIFY(exclusions->isEnabled());
}

// Each row gives the rules to store and the count the dialog should show for filesOfA. In the last
// row, notes/b.tmp goes with the folder notes/, so a.tmp is the one file counted.
void ExclusionsTest::dialogCountsWhatItsTextLeavesOut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("count");

    QTest::newRow("folder and files") << rules << "1 dossier, 2 fichiers exclus";
    // The hidden folder is left out by the program, not by the rules.
    QTest::newRow("none") << ""
                          << "0 dossier, 0 fichier exclus";
    // The later line wins: !a.tmp takes a.tmp back, which leaves notes/b.tmp as the one file.
    QTest::newRow("taken back") << "*.tmp\n!a.tmp\n"
                                << "0 dossier, 1 fichier exclus";
    // Nothing below a folder left out is counted again.
    QTest::newRow("below a folder left out") << "notes/\n*.tmp\n"
                                             << "1 dossier, 1 fichier exclus";
}

void ExclusionsTest::dialogCountsWhatItsTextLeavesOut()
{
    QFETCH(QString, text);
    QFETCH(QString, count);
    Windows windows;
    FolderFixture::makeFiles(windows.folders.A(), filesOfA);
    SetRules(windows, text);

    OpenDialog open(windows);

    // Nothing was typed, so this text comes from the rules kept for the pair.
    QCOMPARE(open.rules(), text);
    QVERIFY(open.counted());
    QCOMPARE(open.count(), count);
    QVERIFY(open.ok()->isEnabled());
}

// One click each; a line two sets share is not written twice.
void ExclusionsTest::readyMadeLinesAreAddedOnce()
{
    Windows windows;
    FolderFixture::makeFiles(windows.folders.A(), filesOfA);
    // Has no newline at its end on purpose of the check below: the first line added must still
    // start on a line of its own.
    SetRules(windows, "cache/");
    OpenDialog open(windows);
    QVERIFY(open.counted());

    open.click("addCaches");
    open.click("addSystemFiles");
    open.click("addTemporary");

    // The sets follow in the order of the clicks, after the line that was there already.
    QCOMPARE(open.rules(), "cache/\n.cache/\n__pycache__/\n.thumbnails/\nThumbs.db\ndesktop.ini\n$RECYCLE.BIN/\n"
                           ".DS_Store\n._*\n*.tmp\n*.temp\n~$*\n*.swp\n");
    QVERIFY(open.counted());
    // Of all these lines, just cache/ and *.tmp match something in filesOfA: the folder cache/,
    // then a.tmp and notes/b.tmp.
    QCOMPARE(open.count(), "1 dossier, 2 fichiers exclus");
    // The clicks change the text in the dialog alone; without OK, the rules kept stay as they
    // were.
    QCOMPARE(RulesOf(windows), "cache/");
}

void ExclusionsTest::invalidLineIsShownAndCannotBeKept()
{
    Windows windows;
    OpenDialog open(windows);
    QVERIFY(open.counted());

    open.dialog.findChild<QPlainTextEdit*>("rules")->setPlainText("*.tmp\n[abc\n");

    // countShown is sent for a text that cannot be used as well, so the same wait serves here.
    QVERIFY(open.counted());
    QCOMPARE(open.count(), "Règle d'exclusion invalide (" + RulesFile(windows) + ", ligne 2) : « [ » sans « ] »");
    QVERIFY(!open.ok()->isEnabled());
    // With the bad line gone, the next count has to give OK back.
    open.dialog.findChild<QPlainTextEdit*>("rules")->setPlainText("*.tmp\n");
    QVERIFY(open.counted());
    QVERIFY(open.ok()->isEnabled());
}

void ExclusionsTest::okKeepsTheRulesCancelDoesNot_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("kept");

    QTest::newRow("OK") << true << "*.o\n";
    QTest::newRow("Cancel") << false << rules;
}

void ExclusionsTest::okKeepsTheRulesCancelDoesNot()
{
    QFETCH(bool, ok);
    QFETCH(QString, kept);
    Windows windows;
    SetRules(windows, rules);
    OpenDialog open(windows);
    // Typed but not yet kept: until OK, the pair still has the rules stored above.
    open.dialog.findChild<QPlainTextEdit*>("rules")->setPlainText("*.o\n");

    if (ok) {
        // No count is awaited before the click, so OK has to take the new text without one.
        QTest::mouseClick(open.ok(), Qt::LeftButton);
    } else {
        open.dialog.reject();
    }

    QCOMPARE(open.dialog.result(), ok ? QDialog::Accepted : QDialog::Rejected);
    QCOMPARE(RulesOf(windows), kept);
}

// Where the pair's rules cannot be written, the text typed stays for the user to try again.
void ExclusionsTest::rulesThatCannotBeKeptKeepTheDialogOpen()
{
    Windows windows;
    OpenDialog open(windows);
    // Shown here so that the check of isVisible at the end tells whether OK closed it.
    open.dialog.show();
    open.dialog.findChild<QPlainTextEdit*>("rules")->setPlainText("*.o\n");
    // The variable belongs to the whole process, so the guard puts it back for the tests that
    // follow, even when a check fails.
    const QByteArray stateHome = qgetenv("XDG_STATE_HOME");
    const auto restore = qScopeGuard([&stateHome] { qputenv("XDG_STATE_HOME", stateHome); });
    QTemporaryDir elsewhere;
    QFile blocking(elsewhere.filePath("fichier"));
    QVERIFY(blocking.open(QIODevice::WriteOnly));
    // The path goes through a regular file, so no folder can be made there, not even by root. It
    // is set after the dialog was built, so loading the rules is not disturbed and keeping them
    // fails.
    qputenv("XDG_STATE_HOME", QFile::encodeName(blocking.fileName() + "/état"));
    // Made before the click, because the error box opens and waits for its answer inside it.
    const ModalBoxAnswerer answerer;

    QTest::mouseClick(open.ok(), Qt::LeftButton);

    QVERIFY(answerer.answered);
    QCOMPARE(answerer.icon, QMessageBox::Critical);
    QVERIFY(open.dialog.isVisible());
    QCOMPARE(open.rules(), "*.o\n");
}

// The run only counts what it leaves out; asked, the journal names each folder and file with its rule, once,
// each pass's source walked again in the order a scan meets them.
void ExclusionsTest::journalListsWhatTheRulesLeftOutOnDemand()
{
    Windows windows;
    FolderFixture::makeFiles(windows.folders.A(), filesOfA);
    // Gives the pass from B to A something to leave out: the fourth line expected below.
    FolderFixture::makeFiles(windows.folders.B(), {"b.tmp"});
    windows.chooseBothSides();
    SetRules(windows, rules);
    auto* list = windows.form.journal().findChild<QPushButton*>("listExcluded");

    QVERIFY(windows.run("Button1"));
    // isVisibleTo tells whether the button would show along with the journal, even if the window
    // itself is not on screen.
    QVERIFY(list->isVisibleTo(&windows.form.journal()));
    // Marks where the list starts, so that the lines the run itself wrote are skipped in the
    // comparison.
    const int before = int(windows.journalLines().size());
    QTest::mouseClick(list, Qt::LeftButton);

    const QString file = RulesFile(windows);
    const QStringList expected{
        "Fichier a.tmp exclu par la règle « *.tmp » (" + file + ", ligne 2).",
        "Dossier cache/ exclu par la règle « cache/ » (" + file + ", ligne 1).",
        "Fichier notes/b.tmp exclu par la règle « *.tmp » (" + file + ", ligne 2).",
        "Fichier b.tmp exclu par la règle « *.tmp » (" + file + ", ligne 2).",
    };
    // The list is not complete as the click returns, so the comparison is tried again until it
    // holds or the time is up.
    QTRY_COMPARE_WITH_TIMEOUT(windows.journalLines().mid(before), expected, runTimeoutMs);
    const JournalModel& lines = windows.form.journal().lines();
    QCOMPARE(lines.index(before, JournalModel::FolderColumn).data().toString(), "A/");
    // For a folder left out the column names the folder itself; for a file, as in the rows around
    // it, the folder that holds it.
    QCOMPARE(lines.index(before + 1, JournalModel::FolderColumn).data().toString(), "A/cache/");
    QCOMPARE(lines.index(before + 2, JournalModel::FolderColumn).data().toString(), "A/notes/");
    QCOMPARE(lines.index(before + 3, JournalModel::FolderColumn).data().toString(), "B/");
    // Once listed, the same entries cannot be asked for again.
    QVERIFY(!list->isEnabled());

    // A run that left nothing out has nothing to list.
    SetRules(windows, "");
    // Without rules this run still skips the hidden folder of A, but that is not the rules' doing
    // and does not bring the button back.
    QVERIFY(windows.run("Button1"));
    QVERIFY(!list->isVisibleTo(&windows.form.journal()));
}

int main(int argc, char* argv[])
{
    // The settings and the pairs' rules of a test run stay in a folder of their own.
    const QTemporaryDir home;
    // Set before Application is made. The helpers that find the rules file depend on these folders
    // too.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
    qputenv("XDG_STATE_HOME", QFile::encodeName(home.filePath("state")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("data")));
    Application application(argc, argv);
    ExclusionsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ExclusionsTest.moc"
