#pragma once

#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTimer>

// Presses Enter in the next modal message box, from inside the box's own event loop, and remembers
// what the box showed.
class ModalBoxAnswerer : public QObject {
public:
    ModalBoxAnswerer();

    bool answered = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;

private:
    void answer();

    QTimer poll;
};
