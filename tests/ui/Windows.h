#pragma once

#include "tests/ui/ConfirmationAnswerer.h"
#include "tests/ui/FolderFixture.h"
#include "ui/Unit1.h"

#include <QByteArray>
#include <QSignalSpy>
#include <QString>
#include <QStringList>

#include <memory>

class FolderTreeView;
class PairStore;
class QFileSystemModel;
class QPushButton;

// Long enough for any run of the window tests, even on a loaded machine.
constexpr int runTimeoutMs = 60000;

QByteArray Bytes(const QString& path);

// A main window, its journal and the two sides of a run.
struct Windows {
    Windows() = default;
    explicit Windows(std::unique_ptr<PairStore> store);

    FolderFixture folders;
    TForm1 form;
    QSignalSpy finished{&form, &TForm1::runFinished};
    // Answers the box that shows what the last command pressed would do.
    std::unique_ptr<ConfirmationAnswerer> confirmation;

    FolderTreeView* tree(const char* name) const;
    QFileSystemModel* model(const char* name) const;
    QPushButton* button(const QString& name) const;
    QPushButton* journalButton(const QString& name) const;
    // The whole text of the status line, however it is cut to fit.
    QString status() const;
    QStringList journalLines() const;
    void chooseBothSides();
    // Shows the main window and waits until it is active, as a person finds it before using it.
    [[nodiscard]] bool shown();
    // The same, once the tree lists the subfolders of the folders' root, `count` of them.
    [[nodiscard]] bool shownWithRootListed(const char* treeName, int count);
    // Presses a command; the box it shows before its run is answered so.
    void press(const QString& name, ConfirmationAnswerer::Answer answer = ConfirmationAnswerer::Start,
               bool dontAskAgain = false);
    // Presses a command and waits for it to end, with its run when the box is answered "Lancer".
    bool run(const QString& name, ConfirmationAnswerer::Answer answer = ConfirmationAnswerer::Start,
             bool dontAskAgain = false);
    // A left click at the centre of the folder's row, as a person would make it.
    void clickFolder(const char* treeName, const QString& path, Qt::MouseButton mouseButton = Qt::LeftButton) const;
    // Waits until the tree lists the folder's subfolders, as it does when a person looks at them.
    bool listed(const char* treeName, const QString& folder, int count) const;
};
