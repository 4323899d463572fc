#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

class QDialog;

// Answers the next box that asks to confirm a run, from inside the window's event loop, and remembers
// what the box showed, with the breaks it allows in long paths taken out.
class ConfirmationAnswerer : public QObject {
public:
    enum Answer { Start, Cancel };

    explicit ConfirmationAnswerer(Answer answer = Start, bool dontAskAgain = false);

    // Called as the box shows, before it is answered.
    std::function<void()> whenShown;

    bool answered = false;
    QString title;
    QString heading;
    // Caption and path of the source, then of the target: "Source (A) :", "/tmp/…/Côté A", …
    QStringList folders;
    QString summary;
    QString noRoom;
    // The heading and lines of the conflicts it lists, when it shows them.
    QStringList conflicts;

    // The same of a box already shown.
    static QStringList ListedConflicts(const QDialog& box);
    QStringList buttons;

private:
    void answer();

    Answer given;
    bool tick;
    QTimer poll;
};
