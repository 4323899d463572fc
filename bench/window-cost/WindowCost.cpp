// Prints what a run of the windows costs next to the same run of dossaro-cli: on a tree of unchanged
// files (a no-op) and on a first copy into an empty folder, with the window's longest unresponsive
// gap during the windows' runs. The windows' time includes the look ahead before each run and its box,
// answered at once; a no-op is that look ahead alone. With --journal LINES, fills the journal with that many lines
// instead and prints how long a scroll step takes; run it under /usr/bin/time -v for the peak memory. Usage:
// dossaro-window-cost DOSSARO_CLI [FILES] | dossaro-window-cost --journal LINES

#include "ui/Application.h"
#include "ui/Unit1.h"
#include "ui/slogform.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

constexpr int filesPerFolder = 1000;
constexpr int noOpRounds = 5;
constexpr int copyRounds = 3;
constexpr int tickMs = 5;

// The files of A, and the same with the same last-write time in B when `alsoInB`.
void MakeTrees(const std::filesystem::path& a, const std::filesystem::path& b, int files, bool alsoInB)
{
    const auto time = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    for (int index = 0; index < files; ++index) {
        const std::filesystem::path relative =
            std::filesystem::path("d" + std::to_string(index / filesPerFolder)) / ("f" + std::to_string(index));
        for (const auto& side : alsoInB ? std::vector{a, b} : std::vector{a}) {
            std::filesystem::create_directories((side / relative).parent_path());
            std::ofstream(side / relative) << index;
            std::filesystem::last_write_time(side / relative, time);
        }
    }
}

// A first copy is a first run: what the last run of the pair left is forgotten, or an emptied B is refused.
void ForgetPairs()
{
    std::filesystem::remove_all(std::filesystem::path(qgetenv("XDG_STATE_HOME").toStdString()) / "dossaro");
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

// The window's worst lateness: how much later than due a timer on its thread fired.
class GapWatch {
public:
    GapWatch()
    {
        QObject::connect(&tick, &QTimer::timeout, [this] {
            worst = std::max(worst, since.elapsed() - tickMs);
            since.start();
        });
        tick.setTimerType(Qt::PreciseTimer);
    }
    void start()
    {
        since.start();
        tick.start(tickMs);
    }
    qint64 stop()
    {
        tick.stop();
        return worst;
    }

private:
    QTimer tick;
    QElapsedTimer since;
    qint64 worst = 0;
};

struct WindowsRun {
    double seconds;
    qint64 worstGapMs;
};

WindowsRun TimeWindows(TForm1& form, std::size_t expectedLines)
{
    QEventLoop loop;
    QObject::connect(&form, &TForm1::runFinished, &loop, &QEventLoop::quit);
    GapWatch gaps;
    gaps.start();
    // The box that shows what the run would do is answered as soon as it shows, "Lancer" or "OK".
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&answer] {
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            answer.stop();
            box->accept();
        }
    });
    answer.start(1);
    QElapsedTimer timer;
    timer.start();
    form.findChild<QPushButton*>("Button3", Qt::FindDirectChildrenOnly)->click();
    loop.exec();
    const double seconds = timer.nsecsElapsed() / 1e9;
    const qint64 worstGap = gaps.stop();
    const int lines = form.journal().findChild<QTreeView*>("Memo1")->model()->rowCount();
    if (form.findChild<QLabel*>("Label3")->text() != "Mise à jour de B terminée." ||
        std::size_t(lines) < expectedLines) {
        qFatal("the windows' run did not go as expected: %d journal lines", lines);
    }
    return {seconds, worstGap};
}

void PrintRatio(const char* scenario, int files, int rounds, const std::vector<double>& cli,
                const std::vector<double>& windows, qint64 worstGap)
{
    std::printf("%s, %d files, %d rounds (medians)\n", scenario, files, rounds);
    std::printf("  dossaro-cli: %.3f s\n", Median(cli));
    std::printf("  windows:     %.3f s\n", Median(windows));
    std::printf("  ratio:       %.2f (goal: at most 1.30)\n", Median(windows) / Median(cli));
    std::printf("  longest unresponsive gap of the window: %lld ms (goal: at most 100)\n", worstGap);
}

void CompareWithCli(const QString& cliPath, int files)
{
    const QTemporaryDir work;
    const QString a = QDir(work.path()).filePath("A");
    const QString b = QDir(work.path()).filePath("B");
    TForm1 form;
    form.show();
    form.choose('A', QFile::encodeName(a));
    form.choose('B', QFile::encodeName(b));
    std::printf("making %d files in A...\n", files);
    MakeTrees(a.toStdString(), b.toStdString(), files, false);

    // First copies into an emptied B; one untimed run of each warms the caches.
    std::vector<double> cli;
    std::vector<double> windows;
    qint64 worstGap = 0;
    for (int round = -1; round < copyRounds; ++round) {
        std::filesystem::remove_all(b.toStdString());
        ForgetPairs();
        const double cliSeconds = TimeCli(cliPath, a, b);
        std::filesystem::remove_all(b.toStdString());
        ForgetPairs();
        QDir().mkpath(b);
        // The tree may have seen B go, and dropped it.
        form.choose('B', QFile::encodeName(b));
        const WindowsRun run = TimeWindows(form, files);
        if (round >= 0) {
            cli.push_back(cliSeconds);
            windows.push_back(run.seconds);
            worstGap = std::max(worstGap, run.worstGapMs);
        }
    }
    PrintRatio("first copy", files, copyRounds, cli, windows, worstGap);

    // B now holds the same files with the same times: every run compares them all and copies none.
    cli.clear();
    windows.clear();
    worstGap = 0;
    for (int round = 0; round < noOpRounds; ++round) {
        cli.push_back(TimeCli(cliPath, a, b));
        const WindowsRun run = TimeWindows(form, 0);
        windows.push_back(run.seconds);
        worstGap = std::max(worstGap, run.worstGapMs);
    }
    PrintRatio("no-op", files, noOpRounds, cli, windows, worstGap);
}

// The journal filled as a run fills it, in batches, then scrolled from the start to the end.
void FillJournal(int lines)
{
    TForm1 form;
    TLogForm& journal = form.journal();
    form.showJournal();
    constexpr int batch = 5000;
    QElapsedTimer timer;
    timer.start();
    for (int first = 0; first < lines; first += batch) {
        std::vector<JournalLine> text;
        for (int line = first; line < std::min(lines, first + batch); ++line) {
            text.push_back({"Fichier f" + std::to_string(line) + ".jpg copié dans B car il n'existait pas.",
                            "dossier " + std::to_string(line / 100) + "/", 'B'});
        }
        journal.JournalAdd(text);
        QCoreApplication::processEvents();
    }
    std::printf("journal: %d lines added in %.2f s\n", lines, timer.nsecsElapsed() / 1e9);
    QScrollBar* bar = journal.findChild<QTreeView*>("Memo1")->verticalScrollBar();
    constexpr int steps = 200;
    timer.start();
    qint64 slowest = 0;
    for (int step = 0; step <= steps; ++step) {
        QElapsedTimer one;
        one.start();
        bar->setValue(int(qint64(bar->maximum()) * step / steps));
        journal.repaint();
        QCoreApplication::processEvents();
        slowest = std::max(slowest, one.elapsed());
    }
    std::printf("journal: %d scroll steps across it, %.2f ms each on average, %lld ms at most\n", steps,
                timer.nsecsElapsed() / 1e6 / steps, slowest);
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The benchmark's choices of folders and its journals are not the user's.
    const QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
    qputenv("XDG_STATE_HOME", QFile::encodeName(home.filePath("state")));
    Application application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "Usage: dossaro-window-cost DOSSARO_CLI [FILES] | dossaro-window-cost --journal LINES\n");
        return 2;
    }
    if (arguments[1] == "--journal") {
        FillJournal(arguments.size() > 2 ? arguments[2].toInt() : 1000000);
    } else {
        CompareWithCli(arguments[1], arguments.size() > 2 ? arguments[2].toInt() : 100000);
    }
    return 0;
}
