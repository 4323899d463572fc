#include "ui/ExclusionsDialog.h"
#include "run/PairExclusions.h"
#include "ui/LeftOutWalk.h"
#include "ui/MessageBox.h"
#include "ui/PreviewText.h"
#include "ui_ExclusionsDialog.h"

#include <QFontDatabase>
#include <QPushButton>
#include <QSignalBlocker>
#include <QThread>

#include <exception>
#include <utility>

namespace {

// A walk's pause after the last key pressed: counting at each key would walk A for nothing.
constexpr int countDelayMs = 300;

struct LeftOutCount {
    std::uint64_t folders = 0;
    std::uint64_t files = 0;
};

// What `rules` leave out of `folder`, as a run would.
LeftOutCount CountLeftOut(const std::string& folder, const ExclusionRules& rules, const std::atomic<bool>& stop)
{
    LeftOutCount count;
    WalkLeftOut(folder, rules, stop,
                [&count](const std::string&, const std::string&, bool isFolder, const ExclusionVerdict&) {
                    ++(isFolder ? count.folders : count.files);
                });
    return count;
}

} // namespace

ExclusionsDialog::ExclusionsDialog(const QByteArray& folderA, const QByteArray& folderB, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::ExclusionsDialog>())
    , folderA(folderA.toStdString())
    , folderB(folderB.toStdString())
{
    ui->setupUi(this);
    ui->rules->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    const std::pair<QPushButton*, QStringList> readyMade[] = {
        {ui->addTemporary, {"*.tmp", "*.temp", "~$*", "*.swp"}},
        {ui->addCaches, {".cache/", "__pycache__/", ".thumbnails/", "Thumbs.db"}},
        {ui->addBuildResults, {"node_modules/", "build/", "target/", "*.o"}},
        {ui->addSystemFiles, {"Thumbs.db", "desktop.ini", "$RECYCLE.BIN/", ".DS_Store", "._*"}},
    };
    for (const auto& [button, lines] : readyMade) {
        connect(button, &QPushButton::clicked, this, [this, lines] { appendLines(lines); });
    }
    countDelay.setSingleShot(true);
    countDelay.setInterval(countDelayMs);
    connect(&countDelay, &QTimer::timeout, this, &ExclusionsDialog::countLeftOut);
    connect(ui->rules, &QPlainTextEdit::textChanged, this, &ExclusionsDialog::rulesEdited);
    try {
        const QSignalBlocker loading(ui->rules);
        ui->rules->setPlainText(QString::fromStdString(PairRulesText(this->folderA, this->folderB)));
    } catch (const std::exception& error) {
        // The user may write the rules anew; OK then replaces the file that could not be read.
        ui->count->setText(QString::fromUtf8(error.what()));
        return;
    }
    countLeftOut();
}

// A count still walking must not outlive the rules and the window it counts for.
ExclusionsDialog::~ExclusionsDialog()
{
    stopCounting();
    for (QThread* counter : findChildren<QThread*>()) {
        counter->wait();
    }
}

void ExclusionsDialog::accept()
{
    try {
        SetPairRulesText(folderA, folderB, ui->rules->toPlainText().toStdString());
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromUtf8(error.what()), this);
        return;
    }
    QDialog::accept();
}

// Lines already there are not written twice: several sets share some.
void ExclusionsDialog::appendLines(const QStringList& lines)
{
    QString text = ui->rules->toPlainText();
    const QStringList present = text.split(u'\n');
    if (!text.isEmpty() && !text.endsWith(u'\n')) {
        text += u'\n';
    }
    for (const QString& line : lines) {
        if (!present.contains(line)) {
            text += line + u'\n';
        }
    }
    ui->rules->setPlainText(text);
    ui->rules->moveCursor(QTextCursor::End);
}

void ExclusionsDialog::rulesEdited()
{
    stopCounting();
    countDelay.start();
}

// The rules are read here, which is quick; the walk of A goes on a thread of its own.
void ExclusionsDialog::countLeftOut()
{
    stopCounting();
    auto rules = std::make_shared<ExclusionRules>();
    try {
        rules->add(ui->rules->toPlainText().toStdString(), PairRulesFile(folderA, folderB), SystemRuleSyntax());
    } catch (const InvalidExclusionRule& error) {
        ui->count->setText(QString::fromUtf8(error.what()));
        ui->buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
        emit countShown();
        return;
    }
    ui->buttons->button(QDialogButtonBox::Ok)->setEnabled(true);
    ui->count->setText(QStringLiteral("Comptage de ce qui serait exclu de A…"));
    countStop = std::make_shared<std::atomic<bool>>(false);
    auto count = std::make_shared<LeftOutCount>();
    QThread* counter = QThread::create(
        [folder = folderA, rules, stop = countStop, count] { *count = CountLeftOut(folder, *rules, *stop); });
    counter->setParent(this);
    connect(counter, &QThread::finished, this, [this, counter, stop = countStop, count] {
        counter->deleteLater();
        if (!*stop) {
            ui->count->setText(ExcludedCountText(count->folders, count->files));
            emit countShown();
        }
    });
    counter->start();
}

void ExclusionsDialog::stopCounting()
{
    if (countStop) {
        *countStop = true;
    }
}
