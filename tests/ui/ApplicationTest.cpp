#include "ui/Application.h"
#include "tests/ui/ConfirmationAnswerer.h"
#include "tests/ui/FolderFixture.h"
#include "tests/ui/ModalBoxAnswerer.h"
#include "ui/Unit1.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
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
    FolderFixture folders;
    FolderFixture::makeFiles(folders.A(), {"a.txt", "b.txt"});
    TForm1 form;
    QSignalSpy finished(&form, &TForm1::runFinished);
    form.choose('A', QFile::encodeName(folders.A()));
    form.choose('B', QFile::encodeName(folders.B()));
    const ModalBoxAnswerer answerer;
    const ConfirmationAnswerer confirmation;
    bool laterEventHandled = false;
    QTimer::singleShot(0, [] { throw std::runtime_error("panne d'un gestionnaire é"); });
    QTimer::singleShot(0, [&] { laterEventHandled = true; });

    if (duringRun) {
        QTest::mouseClick(form.findChild<QPushButton*>("Button3", Qt::FindDirectChildrenOnly), Qt::LeftButton);
        QVERIFY(finished.wait(30000));
    } else {
        QTRY_VERIFY(laterEventHandled);
    }

    QVERIFY(answerer.answered);
    QCOMPARE(answerer.title, "Dossaro");
    QCOMPARE(answerer.text, "panne d'un gestionnaire é");
    QCOMPARE(answerer.icon, QMessageBox::Critical);
    QCOMPARE(answerer.buttons, QStringList{"OK"});
    QVERIFY(laterEventHandled);
    if (duringRun) {
        QCOMPARE(FolderFixture::filesUnder(folders.B()), QStringList({"a.txt", "b.txt"}));
        QCOMPARE(form.findChild<QLabel*>("Label3")->text(), "Mise à jour de B terminée.");
    }
}

int main(int argc, char* argv[])
{
    // The settings and kept journals of a test run stay in a folder of their own.
    const QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
    qputenv("XDG_STATE_HOME", QFile::encodeName(home.filePath("state")));
    Application application(argc, argv);
    ApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ApplicationTest.moc"
