#include "slogform.h"
#include "ui_slogform.h"

#include <QScreen>
#include <QStyle>
#include <QTextBlock>

TLogForm::TLogForm(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TLogForm>())
{
    ui->setupUi(this);
    connect(ui->Button1, &QPushButton::clicked, this, &TLogForm::Button1Click);
}

TLogForm::~TLogForm() = default;

void TLogForm::JournalAdd(const QString& text)
{
    ui->Memo1->appendPlainText(text);
    // The newest line comes into sight from its start, and any selection of the user's is dropped.
    ui->Memo1->setTextCursor(QTextCursor(ui->Memo1->document()->lastBlock()));
}

void TLogForm::clearJournal()
{
    ui->Memo1->clear();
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

void TLogForm::setCommandsEnabled(bool enabled)
{
    ui->Button1->setEnabled(enabled);
}

void TLogForm::Button1Click()
{
    close();
}
