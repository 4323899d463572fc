#pragma once

#include "engine/RunOutcome.h"
#include "engine/SyncMode.h"

#include <QDialog>
#include <QStringList>

#include <memory>

namespace Ui {
class RunConfirmation;
}

// Shows what a run would do, found by its look ahead, with the conflicts it found, and asks whether to
// start it: "Lancer" or "Annuler"; only "OK" when there is nothing to copy.
class RunConfirmation : public QDialog {
    Q_OBJECT

public:
    // `title` is the command's text; the folders are given as the user reads them; `conflicts` are the
    // look ahead's journal lines about them.
    RunConfirmation(const QString& title, SyncMode mode, const QString& folderA, const QString& folderB,
                    const RunOutcome& preview, const QStringList& conflicts, QWidget* parent);
    ~RunConfirmation() override;

    // Whether a run would copy anything, or have a failure to report.
    static bool hasWork(const RunOutcome& preview);
    bool askAgain() const;

private:
    std::unique_ptr<Ui::RunConfirmation> ui;
};
