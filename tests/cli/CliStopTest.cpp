#include "tests/cli/CliProcess.h"
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#ifdef _WIN32
#include "platform/JournalArchive.h"

#include <fstream>
#endif

namespace {

constexpr int folders = 20;
constexpr int filesPerFolder = 100;
constexpr const char* stoppedStatus = "Mise à jour de B interrompue.";

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A first copy of two thousand files, long enough for a stop to fall in the middle of it. The source
// is shared: removing thousands of files costs more than copying them on some disks.
class CliStopTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        source = new TempTree;
        for (int folder = 0; folder < folders; ++folder) {
            for (int file = 0; file < filesPerFolder; ++file) {
                char name[32];
                std::snprintf(name, sizeof name, "d%02d/f%02d%02d", folder, folder, file);
                source->writeFile(name, name);
            }
        }
    }
    static void TearDownTestSuite()
    {
        delete source;
        source = nullptr;
    }

    CliStopTest() { tree.build({"B/", "state/", "home/"}); }

    CliProcess start(std::vector<std::string> command = {DOSSARO_CLI})
    {
        command.insert(command.end(), {"a2b", source->path(), tree.path("B")});
        return CliProcess(command, {"XDG_STATE_HOME=" + tree.path("state"), "HOME=" + tree.path("home"), "LC_ALL=C"},
                          tree.path("err"));
    }

    // The lines of the one run kept in the journal folder, as printed.
    std::string keptJournal() const
    {
#ifdef _WIN32
        // Windows keeps every run's journal in the user's own folder: this run's has the latest name.
        namespace fs = std::filesystem;
        const std::string folder = JournalArchive::DefaultFolder();
        fs::path latest;
        for (const auto& entry : fs::directory_iterator(fs::path(std::u8string(folder.begin(), folder.end())))) {
            latest = std::max(latest, entry.path());
        }
        std::ostringstream text;
        text << std::ifstream(latest, std::ios::binary).rdbuf();
        return PrintedLinesOf(text.str());
#else
        const std::vector<std::string> files = tree.listing("state/dossaro/journal");
        EXPECT_EQ(files.size(), 1u);
        return files.empty() ? "" : PrintedLinesOf(tree.readFile("state/dossaro/journal/" + files.front()));
#endif
    }

    // The journal ends on the stop, names exactly the files found in B, and B holds no temporary.
    void expectStoppedCleanly(const std::string& journal) const
    {
        const std::vector<std::string> lines = linesOf(journal);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], "Arrêt demandé.");
        EXPECT_EQ(lines.back(), stoppedStatus);
        std::set<std::string> journalled;
        for (const std::string& line : lines) {
            const std::string prefix = "Fichier ";
            const std::string suffix = " copié dans B car il n'existait pas.";
            if (line.starts_with(prefix) && line.ends_with(suffix)) {
                journalled.insert(line.substr(prefix.size(), line.size() - prefix.size() - suffix.size()));
            }
        }
        std::set<std::string> published;
        for (const std::string& entry : tree.listing("B")) {
            const std::string name = entry.substr(entry.find_last_of('/', entry.size() - 2) + 1);
            EXPECT_FALSE(name.starts_with(".dossaro")) << entry;
            if (!entry.ends_with('/')) {
                // As the journal names it: with the system's separator.
                std::string path = entry;
                std::replace(path.begin(), path.end(), '/',
                             static_cast<char>(std::filesystem::path::preferred_separator));
                published.insert(path);
            }
        }
        EXPECT_EQ(journalled, published);
        EXPECT_GT(published.size(), 0u);
        EXPECT_LT(published.size(), std::size_t{folders * filesPerFolder}) << "the stop fell after the run";
    }

    static TempTree* source;
    TempTree tree;
};

TempTree* CliStopTest::source = nullptr;

struct StopCase {
    const char* name;
    int signal; // 0: the reader closes the pipe instead
    int exitStatus;
    const char* errorOutput;
};

class StopsCleanly : public CliStopTest, public testing::WithParamInterface<StopCase> {};

} // namespace

TEST_P(StopsCleanly, PublishesWhatIsStagedAndSaysSo)
{
    CliProcess cli = start();
    if (GetParam().signal == 0) {
        cli.closeOutput();
    } else {
        const auto first = cli.readLine();
        ASSERT_TRUE(first);
        if (!cli.signal(GetParam().signal)) {
            if (std::getenv("DOSSARO_TESTS_HAVE_A_CONSOLE") != nullptr) {
                FAIL() << "the stop could not be sent on the console the tests were given";
            }
            GTEST_SKIP() << "the tests have no console to send a stop to (Wine without a terminal)";
        }
        const std::string shown = *first + "\n" + cli.readRest();
        EXPECT_EQ(shown, keptJournal());
    }

    EXPECT_EQ(cli.wait(), GetParam().exitStatus);
    EXPECT_EQ(cli.errorOutput(), GetParam().errorOutput);
    expectStoppedCleanly(keptJournal());
}

#ifdef _WIN32
INSTANTIATE_TEST_SUITE_P(Cases, StopsCleanly,
                         testing::Values(StopCase{"CtrlC", SIGINT, 130, ""}, StopCase{"CtrlBreak", SIGBREAK, 149, ""},
                                         StopCase{"ClosedPipe", 0, 1,
                                                  "dossaro-cli : impossible d'écrire le journal : Broken pipe\n"}),
                         [](const testing::TestParamInfo<StopCase>& info) { return info.param.name; });
#else
INSTANTIATE_TEST_SUITE_P(Cases, StopsCleanly,
                         testing::Values(StopCase{"Interrupt", SIGINT, 130, ""},
                                         StopCase{"Terminate", SIGTERM, 143, ""}, StopCase{"HangUp", SIGHUP, 129, ""},
                                         StopCase{"ClosedPipe", 0, 1,
                                                  "dossaro-cli : impossible d'écrire le journal : Broken pipe\n"}),
                         [](const testing::TestParamInfo<StopCase>& info) { return info.param.name; });

// A pipe's size and nohup are POSIX matters.
TEST_F(CliStopTest, SecondSignalEndsItAtOnce)
{
    CliProcess cli = start();
    // Unread, the journal soon fills the pipe and the run waits in a write that the stop cannot end.
    cli.shrinkOutputPipe(4096);
    for (int tries = 0; tries < 1000 && cli.unreadBytes() < 4096 - 200; ++tries) {
        cli.runsAfter(0.01);
    }
    cli.signal(SIGINT);
    EXPECT_TRUE(cli.runsAfter(0.2)) << "the first signal only asks for a stop";

    cli.signal(SIGINT);

    ASSERT_FALSE(cli.runsAfter(10));
    EXPECT_EQ(cli.wait(), 130);
}

TEST_F(CliStopTest, HangUpIgnoredAtStartStaysIgnored)
{
    CliProcess cli = start({"/usr/bin/nohup", DOSSARO_CLI});
    ASSERT_TRUE(cli.readLine());

    cli.signal(SIGHUP);

    EXPECT_TRUE(cli.readRest().ends_with("Mise à jour de B terminée.\n"));
    EXPECT_EQ(cli.wait(), 0);
}

TEST_F(CliStopTest, SecondCompanionOnAFolderInUseDoesNotStart)
{
    CliProcess first = start();
    // Held in a full pipe, the first run keeps B for as long as the test needs.
    first.shrinkOutputPipe(4096);
    for (int tries = 0; tries < 1000 && first.unreadBytes() < 4096 - 200; ++tries) {
        first.runsAfter(0.01);
    }
    ASSERT_TRUE(first.runsAfter(0));

    // A second backup of the same source elsewhere reads it side by side; a run into B, or into a
    // folder inside B, is refused.
    tree.build({"other/", "empty/", "B/inner/"});
    const std::vector<std::string> variables{"XDG_STATE_HOME=" + tree.path("state"), "HOME=" + tree.path("home"),
                                             "LC_ALL=C"};
    CliProcess beside({DOSSARO_CLI, "a2b", source->path(), tree.path("other")}, variables, tree.path("err-beside"));
    CliProcess second = start();
    EXPECT_EQ(second.readRest(), "");
    EXPECT_EQ(second.wait(), 2);
    EXPECT_EQ(second.errorOutput(),
              "Répertoire B déjà utilisé par une autre synchronisation : " + tree.path("B") + "\n");
    CliProcess inside({DOSSARO_CLI, "a2b", tree.path("empty"), tree.path("B/inner")}, variables,
                      tree.path("err-inside"));
    EXPECT_EQ(inside.readRest(), "");
    EXPECT_EQ(inside.wait(), 2);
    EXPECT_EQ(inside.errorOutput(),
              "Répertoire B déjà utilisé par une autre synchronisation : " + tree.path("B/inner") + "\n");
    EXPECT_TRUE(beside.readRest().ends_with("Mise à jour de B terminée.\n"));
    EXPECT_EQ(beside.wait(), 0);

    first.signal(SIGKILL);
    first.wait();
}
#endif
