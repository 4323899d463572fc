/*
 * Checks that an exception thrown in an event handler ends in an error box with its text, and that
 * the program goes on handling events afterwards. One test covers both an idle window and a window
 * with a run under way, where the run must still copy its files and report its end.
 */
#include "ui/Application.h"
#include "tests/ui/ModalBoxAnswerer.h"
#include "tests/ui/Windows.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <stdexcept>

class ApplicationTest : public QObject {
    Q_OBJECT

private slots:
    void failingHandlerShowsErrorBoxAndGoesOn_data();
    void failingHandlerShowsErrorBoxAndGoesOn();
};

void ApplicationTest::failingHandlerShowsErrorBoxAndGoesOn_data()
{
    QTest::addColumn<bool>("duringRun");

    QTest::newRow("idle") << false;
    QTest::newRow("during a run") << true;
}

void ApplicationTest::failingHandlerShowsErrorBoxAndGoesOn()
{
    QFETCH(bool, duringRun);
    Windows windows;
    FolderFixture::makeFiles(windows.folders.A(), {"a.txt", "b.txt"});
    windows.chooseBothSides();
    const ModalBoxAnswerer answerer;
    bool laterEventHandled = false;
    // Both timers are due at once and fire in the order they were started, so the flag set by the
    // second shows that the event loop outlived the exception.
    QTimer::singleShot(0, [] { throw std::runtime_error("panne d'un gestionnaire é"); });
    QTimer::singleShot(0, [&] { laterEventHandled = true; });

    if (duringRun) {
        QVERIFY(windows.run("Button3"));
    } else {
        // Nothing else turns the event loop in this case; QTRY_VERIFY does so until the flag is
        // set.
        QTRY_VERIFY(laterEventHandled);
    }

    QVERIFY(answerer.answered);
    QCOMPARE(answerer.title, "Dossaro");
    QCOMPARE(answerer.text, "panne d'un gestionnaire é");
    QCOMPARE(answerer.icon, QMessageBox::Critical);
    QCOMPARE(answerer.buttons, QStringList{"OK"});
    QVERIFY(laterEventHandled);
    if (duringRun) {
        QCOMPARE(FolderFixture::filesUnder(windows.folders.B()), QStringList({"a.txt", "b.txt"}));
        QCOMPARE(windows.status(), "Mise à jour de B terminée.");
    }
}

int main(int argc, char* argv[])
{
    // The settings and kept journals of a test run stay in a folder of their own.
    const QTemporaryDir home;
    // Set before Application is made, so that it finds these folders from its start.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
    qputenv("XDG_STATE_HOME", QFile::encodeName(home.filePath("state")));
    Application application(argc, argv);
    ApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ApplicationTest.moc"
