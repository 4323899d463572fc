#pragma once

#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTimer>

// Presses Enter, or clicks the button of the given text, in the next modal message box, from inside the
// box's own event loop, and remembers what the box showed.
class ModalBoxAnswerer : public QObject {
public:
    explicit ModalBoxAnswerer(QString buttonToClick = {});

    bool answered = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;

private:
    void answer();

    QString toClick;
    QTimer poll;
};
