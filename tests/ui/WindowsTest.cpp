#include "Application.h"
#include "FolderFixture.h"
#include "FolderTreeView.h"
#include "ModalBoxAnswerer.h"
#include "Unit1.h"
#include "slogform.h"

#include <QDir>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

namespace {

// A main window, its journal and the two sides of a run.
struct Windows {
    FolderFixture folders;
    TForm1 form;

    FolderTreeView* tree(const char* name) const
    {
        return form.findChild<FolderTreeView*>(name, Qt::FindDirectChildrenOnly);
    }
    QPushButton* button(const QString& name) const
    {
        return form.findChild<QPushButton*>(name, Qt::FindDirectChildrenOnly);
    }
    // The three commands of the main window, then the journal's "OK".
    QList<bool> commandsEnabled() const
    {
        return {button("Button1")->isEnabled(), button("Button2")->isEnabled(), button("Button3")->isEnabled(),
                form.journal().findChild<QPushButton*>("Button1")->isEnabled()};
    }
    QString status() const { return form.findChild<QLabel*>("Label3")->text(); }
    QString journalText() const { return form.journal().findChild<QPlainTextEdit*>("Memo1")->toPlainText(); }
    void chooseBothSides() const
    {
        tree("tva")->selectPath(folders.A());
        tree("tvb")->selectPath(folders.B());
    }
    // A left click at the centre of the folder's row, as a person would make it.
    void clickFolder(const char* treeName, const QString& path, Qt::MouseButton button = Qt::LeftButton) const
    {
        FolderTreeView* view = tree(treeName);
        const QModelIndex index = static_cast<QFileSystemModel*>(view->model())->index(path);
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), button, {}, view->visualRect(index).center());
    }
};

QStringList Expanded(QStringList lines, const Windows& windows)
{
    return lines.replaceInStrings("%A", windows.folders.A()).replaceInStrings("%B", windows.folders.B());
}

} // namespace

class WindowsTest : public QObject {
    Q_OBJECT

private slots:
    void buttonRunsItsMode_data();
    void buttonRunsItsMode();
    void missingSideIsRefused_data();
    void missingSideIsRefused();
    void commandsAreLockedDuringAPass();
    void okHidesTheJournalAndTheNextRunShowsItClearedWhereItWas();
    void leftClickShowsThePath_data();
    void leftClickShowsThePath();
    void otherSelectionMovesLeaveTheStatus_data();
    void otherSelectionMovesLeaveTheStatus();
    void newFolderIsCreatedAndRenamedInPlace();
    void labelsAreTallEnoughForTheirFont_data();
    void labelsAreTallEnoughForTheirFont();
    // Last: it ends the application's event loop.
    void closingDuringARunEndsTheProgramAfterIt();
};

void WindowsTest::buttonRunsItsMode_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("journal");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("filesOfA");
    QTest::addColumn<QStringList>("filesOfB");

    const QString fileOfA = QStringLiteral("Été & co/café.txt");
    QTest::newRow("update B") << "Button3"
                              << QStringList{"Répertoire %B/Été & co/ créé.",
                                             "Fichier café.txt copié dans B car il n'existait pas."}
                              << "Mise à jour de B terminée." << QStringList{fileOfA} << QStringList{"b.txt", fileOfA};
    QTest::newRow("update A") << "Button2" << QStringList{"Fichier b.txt copié dans A car il n'existait pas."}
                              << "Mise à jour de A terminée." << QStringList{"b.txt", fileOfA} << QStringList{"b.txt"};
    QTest::newRow("synchronise") << "Button1"
                                 << QStringList{"Répertoire %B/Été & co/ créé.",
                                                "Fichier café.txt copié dans B car il n'existait pas.",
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
    FolderFixture::makeFiles(windows.folders.A(), {"Été & co/café.txt"});
    FolderFixture::makeFiles(windows.folders.B(), {"b.txt"});
    windows.chooseBothSides();

    QTest::mouseClick(windows.button(button), Qt::LeftButton);

    QCOMPARE(windows.journalText(), Expanded(journal, windows).join('\n'));
    QCOMPARE(windows.status(), status);
    QCOMPARE(FolderFixture::filesUnder(windows.folders.A()), filesOfA);
    QCOMPARE(FolderFixture::filesUnder(windows.folders.B()), filesOfB);
    QVERIFY(windows.form.journal().isVisible());
}

void WindowsTest::missingSideIsRefused_data()
{
    QTest::addColumn<bool>("chooseA");
    QTest::addColumn<bool>("chooseB");
    QTest::addColumn<QString>("warning");

    QTest::newRow("no A") << false << true << "Répertoire A non choisi.";
    QTest::newRow("no B") << true << false << "Répertoire B non choisi.";
    QTest::newRow("neither") << false << false << "Répertoire A non choisi.";
}

void WindowsTest::missingSideIsRefused()
{
    QFETCH(bool, chooseA);
    QFETCH(bool, chooseB);
    QFETCH(QString, warning);
    Windows windows;
    FolderFixture::makeFiles(windows.folders.A(), {"a.txt"});
    if (chooseA) {
        windows.tree("tva")->selectPath(windows.folders.A());
    }
    if (chooseB) {
        windows.tree("tvb")->selectPath(windows.folders.B());
    }
    windows.form.journal().JournalAdd("ligne d'avant");
    windows.form.ShowStatus("état d'avant");
    const ModalBoxAnswerer answerer;

    QTest::mouseClick(windows.button("Button3"), Qt::LeftButton);

    QVERIFY(answerer.answered);
    QCOMPARE(answerer.title, "Avertissement");
    QCOMPARE(answerer.text, warning);
    QCOMPARE(answerer.icon, QMessageBox::Warning);
    QCOMPARE(answerer.buttons, QStringList{"OK"});
    QCOMPARE(windows.journalText(), "ligne d'avant");
    QVERIFY(!windows.form.journal().isVisible());
    QCOMPARE(windows.status(), "état d'avant");
    QCOMPARE(FolderFixture::filesUnder(windows.folders.B()), QStringList{});
}

void WindowsTest::commandsAreLockedDuringAPass()
{
    Windows windows;
    FolderFixture::makeFiles(windows.folders.A(), {"a.txt"});
    windows.chooseBothSides();
    QList<bool> enabledDuringPass;
    bool journalShown = false;
    bool busyCursor = false;
    // A zero timer fires at the first dispatch, that is inside the pass.
    QTimer::singleShot(0, [&] {
        enabledDuringPass = windows.commandsEnabled();
        journalShown = windows.form.journal().isVisible();
        busyCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    });

    QTest::mouseClick(windows.button("Button1"), Qt::LeftButton);

    QCOMPARE(enabledDuringPass, QList<bool>({false, false, false, false}));
    QVERIFY(journalShown);
    QVERIFY(busyCursor);
    QCOMPARE(windows.commandsEnabled(), QList<bool>({true, true, true, true}));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void WindowsTest::okHidesTheJournalAndTheNextRunShowsItClearedWhereItWas()
{
    Windows windows;
    FolderFixture::makeFiles(windows.folders.A(), {"a.txt"});
    windows.chooseBothSides();
    TLogForm& journal = windows.form.journal();
    QTest::mouseClick(windows.button("Button3"), Qt::LeftButton);
    const QPoint movedTo = journal.pos() + QPoint(40, 30);
    journal.move(movedTo);

    QTest::mouseClick(journal.findChild<QPushButton*>("Button1"), Qt::LeftButton);
    QVERIFY(!journal.isVisible());
    FolderFixture::makeFiles(windows.folders.A(), {"b.txt"});
    QTest::mouseClick(windows.button("Button3"), Qt::LeftButton);

    QVERIFY(journal.isVisible());
    QCOMPARE(journal.pos(), movedTo);
    QCOMPARE(windows.journalText(), "Fichier b.txt copié dans B car il n'existait pas.");
}

void WindowsTest::leftClickShowsThePath_data()
{
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("folder");

    QTest::newRow("A") << "tva"
                       << "Côté A";
    QTest::newRow("B, accents and ampersand") << "tvb"
                                              << "Tom & Jerry été";
    QTest::newRow("markup taken literally") << "tva"
                                            << "<b>gras</b> & <i>";
    QTest::newRow("root") << "tvb"
                          << "/";
}

void WindowsTest::leftClickShowsThePath()
{
    QFETCH(QString, tree);
    QFETCH(QString, folder);
    Windows windows;
    const QString path = folder == "/" ? folder : QDir(windows.folders.root()).filePath(folder);
    QDir().mkpath(path);
    windows.form.show();

    windows.clickFolder(qPrintable(tree), path);

    QCOMPARE(windows.status(), path);
}

void WindowsTest::otherSelectionMovesLeaveTheStatus_data()
{
    QTest::addColumn<bool>("byKeyboard");

    QTest::newRow("keyboard") << true;
    QTest::newRow("right click") << false;
}

void WindowsTest::otherSelectionMovesLeaveTheStatus()
{
    QFETCH(bool, byKeyboard);
    Windows windows;
    windows.form.show();
    QVERIFY(QTest::qWaitForWindowActive(&windows.form));
    windows.clickFolder("tva", windows.folders.A());
    QTRY_COMPARE(static_cast<QFileSystemModel*>(windows.tree("tva")->model())
                     ->rowCount(windows.tree("tva")->currentIndex().parent()),
                 2);

    if (byKeyboard) {
        QTest::keyClick(windows.tree("tva"), Qt::Key_Down);
    } else {
        windows.clickFolder("tva", windows.folders.B(), Qt::RightButton);
    }

    QCOMPARE(windows.tree("tva")->Selection(), windows.folders.B());
    QCOMPARE(windows.status(), windows.folders.A());
}

void WindowsTest::newFolderIsCreatedAndRenamedInPlace()
{
    Windows windows;
    windows.form.show();
    QVERIFY(QTest::qWaitForWindowActive(&windows.form));
    FolderTreeView* tree = windows.tree("tva");
    const QModelIndex folderA = static_cast<QFileSystemModel*>(tree->model())->index(windows.folders.A());
    tree->scrollTo(folderA);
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

    QVERIFY(QFileInfo(QDir(windows.folders.A()).filePath("Nouveau dossier")).isDir());
    // The editor must outlive the closing of the menu.
    QCoreApplication::processEvents();
    auto* editor = tree->findChild<QLineEdit*>();
    QVERIFY(editor && editor->isVisible());
    QCOMPARE(editor->selectedText(), "Nouveau dossier");
    QTest::keyClicks(editor, "Photos 2001");
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor hands its text over from a queued call.
    QTRY_VERIFY(QFileInfo(QDir(windows.folders.A()).filePath("Photos 2001")).isDir());
    QVERIFY(!QFileInfo::exists(QDir(windows.folders.A()).filePath("Nouveau dossier")));
    QCOMPARE(tree->Selection(), QDir(windows.folders.A()).filePath("Photos 2001"));
}

void WindowsTest::labelsAreTallEnoughForTheirFont_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("below");
    QTest::addColumn<int>("desktopPointSize");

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
    const TForm1 form;

    const auto* text = form.findChild<QLabel*>(label, Qt::FindDirectChildrenOnly);
    // Shorter than a line of its font, a label cuts off the bottom of its letters.
    QVERIFY2(
        text->height() >= text->fontMetrics().height(),
        qPrintable(QStringLiteral("%1 px for a %2 px line").arg(text->height()).arg(text->fontMetrics().height())));
    QVERIFY(text->geometry().bottom() < form.findChild<QWidget*>(below, Qt::FindDirectChildrenOnly)->y());
}

void WindowsTest::closingDuringARunEndsTheProgramAfterIt()
{
    Windows windows;
    FolderFixture::makeFiles(windows.folders.A(), {"a.txt", "b.txt"});
    windows.chooseBothSides();
    windows.form.show();
    bool visibleAfterClose = false;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
            windows.form.close();
            visibleAfterClose = windows.form.isVisible();
        });
        QTest::mouseClick(windows.button("Button3"), Qt::LeftButton);
    });
    QTimer::singleShot(30000, [] { QCoreApplication::exit(1); });

    QCOMPARE(QApplication::exec(), 0);

    QVERIFY(visibleAfterClose);
    QCOMPARE(FolderFixture::filesUnder(windows.folders.B()), QStringList({"a.txt", "b.txt"}));
    QVERIFY(!windows.form.isVisible());
}

int main(int argc, char* argv[])
{
    Application application(argc, argv);
    WindowsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WindowsTest.moc"
