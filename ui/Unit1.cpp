#include "Unit1.h"
#include "SyncEngine.h"
#include "slogform.h"
#include "ui_Unit1.h"

#include <QCloseEvent>
#include <QLabel>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStyle>

namespace {

// The form's label heights are the line heights of the font it was drawn with; the platform's font may
// need a few more pixels, without which the bottom of the letters is cut. The label grows about its centre.
void FitHeightToFont(QLabel* label)
{
    const int missing = label->fontMetrics().height() - label->height();
    if (missing > 0) {
        label->setGeometry(label->geometry().adjusted(0, -missing / 2, 0, missing - missing / 2));
    }
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TForm1>())
    , LogForm(new TLogForm(this))
    , windowUi(*this, *LogForm)
{
    ui->setupUi(this);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    // Emitted on the release of a left click only: keyboard moves and right clicks leave the status alone.
    connect(ui->tva, &QAbstractItemView::clicked, this, &TForm1::tvaClick);
    connect(ui->tvb, &QAbstractItemView::clicked, this, &TForm1::tvbClick);
    FormCreate();
}

TForm1::~TForm1() = default;

QString TForm1::Selection(char folderLetter) const
{
    return (folderLetter == 'A' ? ui->tva : ui->tvb)->Selection();
}

void TForm1::ShowStatus(const QString& text)
{
    ui->Label3->setText(text);
}

void TForm1::setCommandsEnabled(bool enabled)
{
    for (QPushButton* button : {ui->Button1, ui->Button2, ui->Button3}) {
        button->setEnabled(enabled);
    }
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // A run is never cut short: the window closes, and with it the program, once the run has returned.
    if (running) {
        closeRequested = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TForm1::FormCreate()
{
    setWindowTitle(QCoreApplication::applicationName());
    for (QLabel* label : {ui->Label1, ui->Label2, ui->Label3}) {
        FitHeightToFont(label);
    }
    setGeometry(QStyle::alignedRect(layoutDirection(), Qt::AlignCenter, size(), screen()->availableGeometry()));
    ShowStatus(QString());
}

void TForm1::Button1Click()
{
    SyncFolders(SynchroniseBoth);
}

void TForm1::Button2Click()
{
    SyncFolders(UpdateAFromB);
}

void TForm1::Button3Click()
{
    SyncFolders(UpdateBFromA);
}

void TForm1::tvaClick()
{
    ShowStatus(ui->tva->Selection());
}

void TForm1::tvbClick()
{
    ShowStatus(ui->tvb->Selection());
}

void TForm1::SyncFolders(SyncMode mode)
{
    {
        const QScopedValueRollback<bool> runGuard(running, true);
        SyncEngine(windowUi, files).SyncFolders(mode);
    }
    if (closeRequested) {
        close();
    }
}
