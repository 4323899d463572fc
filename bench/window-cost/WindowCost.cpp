// Prints what a run of the windows costs next to the same run of dossaro-cli, on a tree of unchanged
// files: the difference is what the windows' event dispatching adds.
// Usage: dossaro-window-cost DOSSARO_CLI [FILES]

#include "Application.h"
#include "FolderTreeView.h"
#include "Unit1.h"
#include "slogform.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

constexpr int filesPerFolder = 1000;
constexpr int rounds = 5;

// The same files on both sides, with the same last-write time, so a run compares them all and copies none.
void MakeUnchangedTrees(const std::filesystem::path& a, const std::filesystem::path& b, int files)
{
    const auto time = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    for (int index = 0; index < files; ++index) {
        const std::filesystem::path relative =
            std::filesystem::path("d" + std::to_string(index / filesPerFolder)) / ("f" + std::to_string(index));
        for (const auto& side : {a, b}) {
            std::filesystem::create_directories((side / relative).parent_path());
            std::ofstream(side / relative) << index;
            std::filesystem::last_write_time(side / relative, time);
        }
    }
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double TimeCli(const QString& cli, const QString& a, const QString& b)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(cli, {"a2b", a, b});
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        qFatal("dossaro-cli failed: %s", qPrintable(process.readAllStandardError()));
    }
    return timer.nsecsElapsed() / 1e9;
}

double TimeWindows(TForm1& form)
{
    QElapsedTimer timer;
    timer.start();
    form.findChild<QPushButton*>("Button3", Qt::FindDirectChildrenOnly)->click();
    const double seconds = timer.nsecsElapsed() / 1e9;
    const QString journal = form.journal().findChild<QPlainTextEdit*>("Memo1")->toPlainText();
    if (form.findChild<QLabel*>("Label3")->text() != "Mise à jour de B terminée." || !journal.isEmpty()) {
        qFatal("the windows' run did not go as expected: %s", qPrintable(journal.left(200)));
    }
    return seconds;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    Application application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "Usage: dossaro-window-cost DOSSARO_CLI [FILES]\n");
        return 2;
    }
    const int files = arguments.size() > 2 ? arguments[2].toInt() : 100000;
    const QTemporaryDir work;
    const QString a = QDir(work.path()).filePath("A");
    const QString b = QDir(work.path()).filePath("B");
    std::printf("making %d unchanged files on each side...\n", files);
    MakeUnchangedTrees(a.toStdString(), b.toStdString(), files);

    TForm1 form;
    form.show();
    form.findChild<FolderTreeView*>("tva")->selectPath(a);
    form.findChild<FolderTreeView*>("tvb")->selectPath(b);
    // One untimed run of each warms the file system's caches.
    TimeCli(arguments[1], a, b);
    TimeWindows(form);
    std::vector<double> cli;
    std::vector<double> windows;
    for (int round = 0; round < rounds; ++round) {
        cli.push_back(TimeCli(arguments[1], a, b));
        windows.push_back(TimeWindows(form));
    }
    std::printf("files: %d, rounds: %d (medians)\n", files, rounds);
    std::printf("dossaro-cli: %.3f s\n", Median(cli));
    std::printf("windows:     %.3f s\n", Median(windows));
    std::printf("ratio:       %.2f (goal: at most 1.30)\n", Median(windows) / Median(cli));
    return 0;
}
