#include "tests/ui/ModalBoxAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

ModalBoxAnswerer::ModalBoxAnswerer()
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
    poll.stop();
    answered = true;
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    for (const QAbstractButton* button : box->buttons()) {
        buttons << button->text();
    }
    QTest::keyClick(box, Qt::Key_Return);
}
