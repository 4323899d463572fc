#include "ui/slogform.h"
#include "ui/JournalModel.h"
#include "ui/WidestLineDelegate.h"
#include "ui_slogform.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

TLogForm::TLogForm(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TLogForm>())
    , journal(new JournalModel(this))
{
    ui->setupUi(this);
    ui->StopButton->hide();
    ui->Memo1->setModel(journal);
    ui->Memo1->setItemDelegate(new WidestLineDelegate(ui->Memo1));
    auto* copy = new QAction(ui->Memo1);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    ui->Memo1->addAction(copy);
    connect(copy, &QAction::triggered, this, &TLogForm::copySelectedLines);
    connect(ui->Button1, &QPushButton::clicked, this, &TLogForm::Button1Click);
    connect(ui->StopButton, &QPushButton::clicked, this, &TLogForm::StopButtonClick);
}

TLogForm::~TLogForm() = default;

void TLogForm::JournalAdd(const std::vector<std::string>& lines)
{
    const QScrollBar* bar = ui->Memo1->verticalScrollBar();
    const bool following = !bar->isSliderDown() && bar->value() == bar->maximum();
    journal->append(lines);
    if (following) {
        ui->Memo1->scrollToBottom();
    }
}

void TLogForm::clearJournal()
{
    journal->clear();
}

void TLogForm::showJournal()
{
    if (!placed) {
        setGeometry(QStyle::alignedRect(layoutDirection(), Qt::AlignCenter, size(), screen()->availableGeometry()));
        placed = true;
    }
    show();
    raise();
    activateWindow();
}

void TLogForm::setRunning(bool running)
{
    ui->Button1->setVisible(!running);
    ui->StopButton->setVisible(running);
    ui->StopButton->setEnabled(running);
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

void TLogForm::copySelectedLines() const
{
    QModelIndexList selected = ui->Memo1->selectionModel()->selectedRows();
    std::sort(selected.begin(), selected.end());
    QStringList text;
    for (const QModelIndex& index : selected) {
        text << index.data().toString();
    }
    QGuiApplication::clipboard()->setText(text.join('\n'));
}
