/*
 * Lays out the result of a look ahead as a dialog that asks whether to start the run. The
 * constructor does all the work: it names the folders by mode, gathers one text from the passes,
 * picks the buttons by hasWork, then sizes the window to the finished text. The button roles lead
 * to accept or reject, which give the dialog's result.
 */
#include "ui/RunConfirmation.h"
#include "ui/PreviewText.h"
#include "ui/ProgressText.h"
#include "ui/Readability.h"
#include "ui_RunConfirmation.h"

#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QStringList>

#include <algorithm>

namespace {

// Long paths have few spaces: a break is allowed after each separator, so that they wrap whole.
QString Wrappable(const QString& path)
{
    // U+200B is a zero-width space: it shows nothing but lets the line break there. The result is
    // for display only, since it no longer names the same path.
    return QString(path).replace(QDir::separator(), QString(QDir::separator()) + QChar(0x200B));
}

QString FailuresText(std::size_t failures)
{
    return failures == 1 ? QStringLiteral("1 fichier ou dossier ne pourra pas être copié : le journal dira lequel.")
                         : QStringLiteral("%1 fichiers ou dossiers ne pourront pas être copiés : le journal "
                                          "dira lesquels.")
                               .arg(Grouped(failures));
}

} // namespace

RunConfirmation::RunConfirmation(const QString& title, SyncMode mode, const QString& folderA, const QString& folderB,
                                 const RunOutcome& preview, const QStringList& conflicts, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::RunConfirmation>())
{
    ui->setupUi(this);
    setWindowTitle(title);
    ui->heading->setText(title);
    ui->heading->setFont(HeadingFont(font(), 1.4));
    // False for a two-way run as well, so folder A then stays in the first place.
    const bool fromB = mode == UpdateAFromB;
    if (mode == SynchroniseBoth) {
        ui->sourceCaption->setText(QStringLiteral("Dossier A :"));
        ui->targetCaption->setText(QStringLiteral("Dossier B :"));
    } else {
        ui->sourceCaption->setText(fromB ? QStringLiteral("Source (B) :") : QStringLiteral("Source (A) :"));
        ui->targetCaption->setText(fromB ? QStringLiteral("Cible (A) :") : QStringLiteral("Cible (B) :"));
    }
    ui->sourcePath->setText(Wrappable(fromB ? folderB : folderA));
    ui->targetPath->setText(Wrappable(fromB ? folderA : folderB));

    QStringList summary;
    QStringList noRoom;
    if (hasWork(preview)) {
        for (const PassSummary& pass : preview.passes) {
            // Each pass's sentence is followed at once by what that pass leaves out, so in a
            // two-way run the reader can tell which direction the lines belong to.
            summary << PassPreviewText(pass) << LeftOutTexts(pass);
            if (const QString text = NoRoomText(pass); !text.isEmpty()) {
                noRoom << text;
            }
        }
        if (preview.failures > 0) {
            summary << FailuresText(preview.failures);
        }
        // The roles matter more than the labels: AcceptRole makes the button box emit accepted and
        // RejectRole rejected, which are connected below.
        QPushButton* start = ui->buttons->addButton(QStringLiteral("Lancer"), QDialogButtonBox::AcceptRole);
        ui->buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
        start->setDefault(true);
        start->setFocus();
    } else {
        summary << QStringLiteral("Aucun fichier à copier.");
        // Hidden folders left out are the likeliest reason for a copy the user expected.
        for (const PassSummary& pass : preview.passes) {
            summary << LeftOutTexts(pass);
        }
        // Ok has the accept role too, so closing with it gives Accepted although there is nothing
        // to copy; hasWork tells the two cases apart.
        ui->buttons->addButton(QDialogButtonBox::Ok)->setDefault(true);
    }
    ui->summary->setText(summary.join(u'\n'));
    ui->noRoom->setText(noRoom.join(u'\n'));
    // A hidden label takes no room in the layout, so an empty text leaves no gap.
    ui->noRoom->setVisible(!noRoom.isEmpty());
    ui->conflicts->addItems(conflicts);
    ui->conflictsHeading->setVisible(!conflicts.isEmpty());
    ui->conflicts->setVisible(!conflicts.isEmpty());
    // A few lines at a glance; more scroll.
    ui->conflicts->setMaximumHeight(ui->conflicts->fontMetrics().lineSpacing() * 8);
    connect(ui->buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Each line of the summary whole, and a usual path on one line, in any font, as long as the screen
    // allows; longer paths wrap.
    int widest = fontMetrics().averageCharWidth() * 60;
    // The lines about room are measured in the summary's font as well, so that one width serves
    // both.
    for (const QString& line : summary + noRoom) {
        widest = std::max(widest, ui->summary->fontMetrics().horizontalAdvance(line));
    }
    // Three quarters of the screen is the limit: 1440 on a screen 1920 wide. The minimum has to be
    // set before adjustSize, which works out the window's size from it.
    ui->summary->setMinimumWidth(std::min(widest, screen()->availableGeometry().width() * 3 / 4));
    adjustSize();
}

// Defined here, where the generated class is complete; the header only declares it, and unique_ptr
// could not delete it there.
RunConfirmation::~RunConfirmation() = default;

bool RunConfirmation::hasWork(const RunOutcome& preview)
{
    // A failure alone counts as work: the run is still offered, so that its journal can say what
    // could not be copied. Folders to create do not count by themselves.
    return preview.failures > 0 ||
           std::any_of(preview.passes.begin(), preview.passes.end(),
                       [](const PassSummary& pass) { return pass.newFiles + pass.newerFiles > 0; });
}

// Reads the check box itself, so it must be called while the dialog still exists.
bool RunConfirmation::askAgain() const
{
    return !ui->dontAskAgain->isChecked();
}
