/*
 * Polls every 10 ms for a modal message box, records what it shows and closes it with a click or
 * Return; it serves one box and then stops.
 */
#include "tests/ui/ModalBoxAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

ModalBoxAnswerer::ModalBoxAnswerer(QString buttonToClick)
    : toClick(std::move(buttonToClick))
{
    connect(&poll, &QTimer::timeout, this, &ModalBoxAnswerer::answer);
    poll.start(10);
}

void ModalBoxAnswerer::answer()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) {
        return;
    }
    // Stopped before the box is answered: a later box is left to another answerer.
    poll.stop();
    answered = true;
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    QAbstractButton* clicked = nullptr;
    for (QAbstractButton* button : box->buttons()) {
        buttons << button->text();
        if (button->text() == toClick) {
            clicked = button;
        }
    }
    if (clicked != nullptr) {
        QTest::mouseClick(clicked, Qt::LeftButton);
    } else {
        QTest::keyClick(box, Qt::Key_Return);
    }
}
