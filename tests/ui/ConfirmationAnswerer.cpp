/*
 * Looks every 10 ms for an active modal box named RunConfirmation, copies what it shows into the
 * public fields, then answers it with a key press. A timer does this because the code that opened
 * the box is waiting inside the box's own event loop. One object answers one box, since the timer
 * stops at the first it finds.
 */
#include "tests/ui/ConfirmationAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QTest>

ConfirmationAnswerer::ConfirmationAnswerer(Answer answer, bool dontAskAgain)
    : given(answer)
    , tick(dontAskAgain)
{
    connect(&poll, &QTimer::timeout, this, &ConfirmationAnswerer::answer);
    poll.start(10);
}

QStringList ConfirmationAnswerer::ListedConflicts(const QDialog& box)
{
    QStringList lines;
    const auto* list = box.findChild<QListWidget*>("conflicts");
    if (!list->isVisible()) {
        return lines;
    }
    // Never shown without its heading.
    lines << box.findChild<QLabel*>("conflictsHeading")->text();
    for (int row = 0; row < list->count(); ++row) {
        lines << list->item(row)->text();
    }
    return lines;
}

void ConfirmationAnswerer::answer()
{
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (box == nullptr || box->objectName() != "RunConfirmation") {
        return;
    }
    // Stopped before anything else, so that an event loop turned by whenShown cannot enter this
    // method again.
    poll.stop();
    answered = true;
    const auto text = [box](const char* name) {
        return box->findChild<QLabel*>(name)->text().remove(QChar(0x200B));
    };
    title = box->windowTitle();
    heading = text("heading");
    folders = QStringList{text("sourceCaption"), text("sourcePath"), text("targetCaption"), text("targetPath")};
    summary = text("summary");
    // A hidden label may still hold text, so it counts as empty.
    noRoom = box->findChild<QLabel*>("noRoom")->isVisible() ? text("noRoom") : QString();
    conflicts = ListedConflicts(*box);
    for (const QAbstractButton* button : box->findChild<QDialogButtonBox*>("buttons")->buttons()) {
        buttons << button->text();
    }
    if (whenShown) {
        whenShown();
    }
    // Set before the key press, which closes the box.
    box->findChild<QCheckBox*>("dontAskAgain")->setChecked(tick);
    QTest::keyClick(box, given == Start ? Qt::Key_Return : Qt::Key_Escape);
}
