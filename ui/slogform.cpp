#include "ui/slogform.h"
#include "ui/JournalModel.h"
#include "ui/JournalPlacement.h"
#include "ui/Readability.h"
#include "ui/TrashAndJournals.h"
#include "ui_slogform.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>

namespace {

const QString geometryKey = QStringLiteral("fenetres/journal");

// The hues of failures and conflicts; their lightness follows the rows they are read on.
const QColor failureHue(0xb0, 0x00, 0x20);
const QColor conflictHue(0x6a, 0x1b, 0x9a);

// A line wraps within its column: a row is as tall as its wrapped text, which the view asks with no room.
class WrappingDelegate : public QStyledItemDelegate {
public:
    explicit WrappingDelegate(QTreeView* view)
        : QStyledItemDelegate(view)
        , view(view)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem sized = option;
        sized.rect.setSize({view->columnWidth(index.column()), std::max(sized.rect.height(), 1)});
        return QStyledItemDelegate::sizeHint(sized, index);
    }

private:
    QTreeView* view;
};

} // namespace

// The lines the user asked to see alone. Both boxes ticked show failures and conflicts together: each box
// adds the lines that need a look, and the user who ticks both wants to see both.
class MarkedLines : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void showOnly(bool showFailures, bool showConflicts)
    {
        failures = showFailures;
        conflicts = showConflicts;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const QModelIndex line = sourceModel()->index(row, JournalModel::TextColumn, parent);
        return (failures && line.data(JournalModel::FailureRole).toBool()) ||
               (conflicts && line.data(JournalModel::ConflictRole).toBool());
    }

private:
    bool failures = false;
    bool conflicts = false;
};

TLogForm::TLogForm(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TLogForm>())
    , journal(new JournalModel(this))
    , marked(new MarkedLines(this))
    , trashes(new QMenu(this))
{
    ui->setupUi(this);
    ui->StopButton->hide();
    ui->trashBar->hide();
    ui->listExcluded->hide();
    connect(ui->listExcluded, &QPushButton::clicked, this, [this] {
        ui->listExcluded->setEnabled(false);
        emit excludedListRequested();
    });
    marked->setSourceModel(journal);
    ui->Memo1->setModel(journal);
    ui->Memo1->setItemDelegate(new WrappingDelegate(ui->Memo1));
    QHeaderView* header = ui->Memo1->header();
    // The folder first, at a width the user may change; the lines take the rest and wrap in it, so that
    // the end of each, the reason of a failure, is in sight without scrolling sideways.
    header->moveSection(JournalModel::FolderColumn, 0);
    header->setSectionResizeMode(JournalModel::TextColumn, QHeaderView::Stretch);
    header->resizeSection(JournalModel::FolderColumn, fontMetrics().averageCharWidth() * 24);
    // Rows are as tall as their text at the columns' widths: they are laid out again once these change.
    auto* relayout = new QTimer(this);
    relayout->setSingleShot(true);
    relayout->setInterval(0);
    connect(relayout, &QTimer::timeout, ui->Memo1, &QTreeView::doItemsLayout);
    connect(header, &QHeaderView::sectionResized, relayout, qOverload<>(&QTimer::start));
    // As large as the font makes its lines, not as the form was drawn.
    resize(QSize(fontMetrics().averageCharWidth() * 96, fontMetrics().lineSpacing() * 24)
               .expandedTo(minimumSizeHint())
               .boundedTo(screen()->availableSize()));
    // Where the user left it in an earlier session; placed beside the main window the first time.
    placed = restoreGeometry(QSettings().value(geometryKey).toByteArray());
    followPalette();
    auto* copy = new QAction(ui->Memo1);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    ui->Memo1->addAction(copy);
    connect(copy, &QAction::triggered, this, &TLogForm::copySelectedLines);
    connect(ui->Button1, &QPushButton::clicked, this, &TLogForm::Button1Click);
    connect(ui->StopButton, &QPushButton::clicked, this, &TLogForm::StopButtonClick);
    connect(ui->failuresOnly, &QCheckBox::toggled, this, &TLogForm::showMarkedOnly);
    connect(ui->conflictsOnly, &QCheckBox::toggled, this, &TLogForm::showMarkedOnly);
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
    journal->append(lines);
    if (following) {
        ui->Memo1->scrollToBottom();
    }
}

void TLogForm::clearJournal(const QString& folderA, const QString& folderB)
{
    journal->clear(folderA, folderB);
    showKeptVersions(0);
    offerExcludedList(false);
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

void TLogForm::offerExcludedList(bool offered)
{
    ui->listExcluded->setVisible(offered);
    ui->listExcluded->setEnabled(offered);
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

void TLogForm::showMarkedOnly()
{
    const bool failures = ui->failuresOnly->isChecked();
    const bool conflicts = ui->conflictsOnly->isChecked();
    marked->showOnly(failures, conflicts);
    QHeaderView* header = ui->Memo1->header();
    const QByteArray sections = header->saveState();
    QItemSelectionModel* selection = ui->Memo1->selectionModel();
    // The whole journal straight from the model: a million lines need no filter in between.
    ui->Memo1->setModel(failures || conflicts ? static_cast<QAbstractItemModel*>(marked) : journal);
    // The view leaves the old one to whoever made it: itself.
    delete selection;
    header->restoreState(sections);
    ui->Memo1->scrollToBottom();
}

void TLogForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        followPalette();
    }
}

void TLogForm::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    QSettings().setValue(geometryKey, saveGeometry());
}

// Failures and conflicts in their hue at a lightness that reads on the rows, whatever the theme; and a
// selection its own text reads on, as the theme's may not.
void TLogForm::followPalette()
{
    const QPalette window = palette();
    QPalette rows = window;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        rows.setColor(
            group, QPalette::Highlight,
            ReadableColour(window.color(group, QPalette::Highlight), {window.color(group, QPalette::HighlightedText)}));
    }
    ui->Memo1->setPalette(rows);
    const QList<QColor> backgrounds{window.color(QPalette::Base), window.color(QPalette::AlternateBase)};
    journal->setMarkColours(ReadableColour(failureHue, backgrounds), ReadableColour(conflictHue, backgrounds));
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
