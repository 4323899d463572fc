#include "ui/slogform.h"
#include "ui/JournalModel.h"
#include "ui/JournalPlacement.h"
#include "ui/TrashAndJournals.h"
#include "ui_slogform.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QStyle>

#include <algorithm>

namespace {

// Room for the folder column before the user widens it.
constexpr int folderColumnWidth = 160;

} // namespace

TLogForm::TLogForm(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TLogForm>())
    , journal(new JournalModel(this))
    , failures(new QSortFilterProxyModel(this))
    , trashes(new QMenu(this))
{
    ui->setupUi(this);
    ui->StopButton->hide();
    ui->trashBar->hide();
    failures->setSourceModel(journal);
    failures->setFilterRole(JournalModel::FailureRole);
    // The filter role gives a bool, which reads "true" for a failure.
    failures->setFilterFixedString(QStringLiteral("true"));
    ui->Memo1->setModel(journal);
    QHeaderView* header = ui->Memo1->header();
    header->setStretchLastSection(false);
    // The folder first: the lines are as wide as the widest one, and would push it out of sight.
    header->moveSection(JournalModel::FolderColumn, 0);
    header->resizeSection(JournalModel::FolderColumn, folderColumnWidth);
    auto* copy = new QAction(ui->Memo1);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    ui->Memo1->addAction(copy);
    connect(copy, &QAction::triggered, this, &TLogForm::copySelectedLines);
    connect(ui->Button1, &QPushButton::clicked, this, &TLogForm::Button1Click);
    connect(ui->StopButton, &QPushButton::clicked, this, &TLogForm::StopButtonClick);
    connect(ui->failuresOnly, &QCheckBox::toggled, this, &TLogForm::showFailuresOnly);
    connect(ui->openTrash, &QPushButton::clicked, this, &TLogForm::openTrash);
    connect(ui->previousJournals, &QPushButton::clicked, this, [this] { OpenKeptJournals(this); });
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, [this] {
        if (!running) {
            close();
        }
    });
}

TLogForm::~TLogForm() = default;

void TLogForm::JournalAdd(const std::vector<JournalLine>& lines)
{
    const QScrollBar* bar = ui->Memo1->verticalScrollBar();
    const bool following = !bar->isSliderDown() && bar->value() == bar->maximum();
    const int widestBefore = journal->widestRow();
    journal->append(lines);
    if (journal->widestRow() != widestBefore || journal->rowCount() == int(lines.size())) {
        fitTextColumn();
    }
    if (following) {
        ui->Memo1->scrollToBottom();
    }
}

void TLogForm::clearJournal(const QString& folderA, const QString& folderB)
{
    journal->clear(folderA, folderB);
    showKeptVersions(0);
}

void TLogForm::showJournal(const QRect& main, const QRect& keepClear)
{
    if (!placed || frameGeometry().intersects(keepClear)) {
        // Framed as the main window is, as long as the window manager has not framed this one yet.
        const QSize frame = isVisible() ? frameGeometry().size() - size() : main.size() - parentWidget()->size();
        const QRect placement = JournalPlacement(screen()->availableGeometry(), main, keepClear, size() + frame,
                                                 minimumHeight() + frame.height());
        resize(placement.size() - frame);
        move(placement.topLeft());
        placed = true;
    }
    show();
    raise();
    activateWindow();
}

void TLogForm::setRunning(bool isRunning)
{
    running = isRunning;
    ui->Button1->setVisible(!running);
    ui->StopButton->setVisible(running);
    ui->StopButton->setEnabled(running);
}

void TLogForm::showKeptVersions(std::size_t count, const std::vector<TrashUsed>& trashesUsed)
{
    ui->trashBar->setVisible(count > 0);
    ui->trashNotice->setText(KeptVersionsText(count, trashesUsed));
    keptIn = HomeTrashFirst(trashesUsed);
    trashes->clear();
    for (const TrashUsed& trash : keptIn) {
        QString name = TrashName(trash);
        name[0] = name[0].toUpper();
        trashes->addAction(name, this, [this, trash] { OpenTrash(trash, this); });
    }
    // Which one the user looks for, only they know: each drive's is offered.
    ui->openTrash->setMenu(keptIn.size() > 1 ? trashes : nullptr);
}

void TLogForm::openTrash()
{
    if (keptIn.empty()) {
        OpenTrash(this);
    } else {
        OpenTrash(keptIn.front(), this);
    }
}

void TLogForm::Button1Click()
{
    close();
}

void TLogForm::StopButtonClick()
{
    ui->StopButton->setEnabled(false);
    emit stopRequested();
}

void TLogForm::showFailuresOnly(bool failuresOnly)
{
    QHeaderView* header = ui->Memo1->header();
    const QByteArray sections = header->saveState();
    QItemSelectionModel* selection = ui->Memo1->selectionModel();
    ui->Memo1->setModel(failuresOnly ? static_cast<QAbstractItemModel*>(failures) : journal);
    // The view leaves the old one to whoever made it: itself.
    delete selection;
    header->restoreState(sections);
    fitTextColumn();
    ui->Memo1->scrollToBottom();
}

// As wide as the widest line, which then scrolls sideways into sight rather than being cut.
void TLogForm::fitTextColumn()
{
    const QString widest = journal->index(journal->widestRow(), JournalModel::TextColumn).data().toString();
    const int icon = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, ui->Memo1);
    const int margins = 4 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, ui->Memo1) + 1);
    ui->Memo1->header()->resizeSection(JournalModel::TextColumn,
                                       ui->Memo1->fontMetrics().horizontalAdvance(widest) + icon + margins);
}

// Each line after its folder and a tab, as in the kept journals: a line alone may not say where it was.
void TLogForm::copySelectedLines() const
{
    QModelIndexList selected = ui->Memo1->selectionModel()->selectedRows(JournalModel::TextColumn);
    std::sort(selected.begin(), selected.end());
    QStringList text;
    for (const QModelIndex& index : selected) {
        text << index.siblingAtColumn(JournalModel::FolderColumn).data().toString() + u'\t' + index.data().toString();
    }
    QGuiApplication::clipboard()->setText(text.join('\n'));
}
