#include "ui/Unit1.h"
#include "engine/JournalText.h"
#include "ui/FolderTreeView.h"
#include "ui/MessageBox.h"
#include "ui/ProgressText.h"
#include "ui/slogform.h"
#include "ui_Unit1.h"

#include <QCloseEvent>
#include <QFile>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QThread>

namespace {

// Journal lines reach the window at most this often; a view that takes them one by one would spend
// far more than the run on them.
constexpr int deliveryIntervalMs = 50;
constexpr qint64 progressIntervalMs = 100;

QString SettingKey(char folderLetter)
{
    return QStringLiteral("dossiers/%1").arg(QChar::fromLatin1(folderLetter));
}

QString Shown(const QByteArray& path)
{
    return QString::fromUtf8(VisibleText(path.toStdString()));
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TForm1>())
    , LogForm(new TLogForm(this))
    , windowUi(*this, *LogForm)
{
    ui->setupUi(this);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    for (const char letter : {'A', 'B'}) {
        connect(tree(letter), &FolderTreeView::choiceChanged, this,
                [this, letter](bool byUser) { choiceChanged(letter, byUser); });
        // Both trees show the same folders: a rename in one moves a choice in the other too.
        for (FolderTreeView* other : {ui->tva, ui->tvb}) {
            connect(tree(letter), &FolderTreeView::folderRenamed, other, &FolderTreeView::followRename);
        }
    }
    connect(LogForm, &TLogForm::stopRequested, this, &TForm1::requestStop);
    deliveryTimer.setInterval(deliveryIntervalMs);
    connect(&deliveryTimer, &QTimer::timeout, this, &TForm1::deliverRun);
    FormCreate();
}

TForm1::~TForm1()
{
    // Only when the program is ended from outside during a run: the run must not outlive its windows.
    if (worker != nullptr) {
        requestStop();
        worker->wait();
    }
}

QByteArray TForm1::Selection(char folderLetter) const
{
    return tree(folderLetter)->choice();
}

void TForm1::choose(char folderLetter, const QByteArray& path)
{
    tree(folderLetter)->choose(path);
}

void TForm1::ShowStatus(const QString& text)
{
    ui->Label3->setText(text);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // The run stops after the file in hand; the window closes once it has.
    if (worker != nullptr) {
        closeRequested = true;
        requestStop();
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TForm1::FormCreate()
{
    setWindowTitle(QCoreApplication::applicationName());
    setGeometry(QStyle::alignedRect(layoutDirection(), Qt::AlignCenter, size(), screen()->availableGeometry()));
    ShowStatus(QString());
    const QSettings settings;
    for (const char letter : {'A', 'B'}) {
        const QByteArray remembered = settings.value(SettingKey(letter)).toByteArray();
        if (!remembered.isEmpty() && FolderTreeView::isFolder(remembered)) {
            choose(letter, remembered);
        }
    }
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

void TForm1::choiceChanged(char folderLetter, bool byUser)
{
    const QByteArray& path = Selection(folderLetter);
    if (!path.isEmpty()) {
        QSettings().setValue(SettingKey(folderLetter), path);
    }
    if (byUser) {
        statusSide = folderLetter;
    }
    if (statusSide == folderLetter) {
        ShowStatus(Shown(path));
    }
}

void TForm1::SyncFolders(SyncMode mode)
{
    if (worker != nullptr || !chosenFoldersExist()) {
        return;
    }
    windowUi.prepareRun();
    setCommandsEnabled(false);
    LogForm->setRunning(true);
    sinceProgress.invalidate();
    archive = std::make_unique<JournalArchive>(windowUi);
    files = NativeFileServices();
    engine = std::make_unique<SyncEngine>(*archive, *files);
    // The run is given its folders as they are now and never waits for the window: a refusal comes back
    // in its outcome and is shown once the run has ended.
    worker =
        QThread::create([this, mode, folderA = Selection('A').toStdString(), folderB = Selection('B').toStdString()] {
            outcome = engine->SyncFolders(mode, folderA, folderB);
        });
    connect(worker, &QThread::finished, this, &TForm1::endRun);
    worker->start();
    deliveryTimer.start();
}

// A folder that vanished since it was chosen, before the tree could notice, is reported rather than
// created again; a side with no folder is left to the run, which says so.
bool TForm1::chosenFoldersExist()
{
    for (const char letter : {'A', 'B'}) {
        const QByteArray& path = Selection(letter);
        if (path.isEmpty()) {
            return true;
        }
        if (!FolderTreeView::isFolder(path)) {
            ShowWarningBox(QStringLiteral("Répertoire %1 introuvable : %2").arg(QChar::fromLatin1(letter), Shown(path)),
                           this);
            tree(letter)->dropChoice();
            return false;
        }
    }
    return true;
}

void TForm1::requestStop()
{
    if (engine) {
        engine->requestStop();
    }
}

// Progress first: a completion text delivered after it replaces it.
void TForm1::deliverRun()
{
    if (!sinceProgress.isValid() || sinceProgress.hasExpired(progressIntervalMs)) {
        const PassProgress progress = windowUi.progress();
        if (progress.sourceLetter != 0) {
            ShowStatus(ProgressText(progress));
            statusSide = 0;
            sinceProgress.start();
        }
    }
    windowUi.deliver();
}

void TForm1::endRun()
{
    deliveryTimer.stop();
    worker->deleteLater();
    worker = nullptr;
    engine.reset();
    archive.reset();
    files.reset();
    windowUi.deliver();
    if (!outcome.refusal.empty()) {
        ShowWarningBox(QString::fromStdString(outcome.refusal), this);
    }
    LogForm->setRunning(false);
    setCommandsEnabled(true);
    emit runFinished();
    if (closeRequested) {
        close();
    }
}

void TForm1::setCommandsEnabled(bool enabled)
{
    for (QPushButton* button : {ui->Button1, ui->Button2, ui->Button3}) {
        button->setEnabled(enabled);
    }
}

FolderTreeView* TForm1::tree(char folderLetter) const
{
    return folderLetter == 'A' ? ui->tva : ui->tvb;
}
