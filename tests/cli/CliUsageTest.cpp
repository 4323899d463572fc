/*
 * Checks the answers RunCli gives before any folder is synchronised: refusals, help, version and a
 * --forget-pair with nothing to forget. The tests call it in their own process and compare the
 * exit status and both streams, where 2 is a refusal and 0 a success. Refusals must leave standard
 * output empty, so that a script reading it never takes an error for a journal.
 */
#include "cli/CliCommand.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

struct CliResult {
    int exitStatus;
    std::string out;
    std::string err;
};

// Leaves out RunCli's fifth argument, so its default applies; the --forget-pair test calls RunCli
// itself to pass an empty one.
CliResult run(const std::vector<std::string>& arguments)
{
    std::ostringstream out;
    std::ostringstream err;
    const int exitStatus = RunCli(arguments, out, err, false);
    return {exitStatus, out.str(), err.str()};
}

// Compared to the byte, alignment included: a new option or a changed line must be made here too,
// and in CompanionProcessTest.cpp, which spells out the same text.
const std::string usage =
    "Usage : dossaro-cli [--dry-run] [--no-trash] [--no-state] [--forget-pair] [--journal-format=tsv]\n"
    "                   [--exclude MOTIF]... [--exclude-from FICHIER]... [--no-exclusions]\n"
    "                   MODE DOSSIER_A DOSSIER_B\n"
    "        dossaro-cli exclusions DOSSIER_A DOSSIER_B [--set FICHIER]\n"
    "        dossaro-cli explain DOSSIER_A DOSSIER_B CHEMIN\n";
const std::string noMemory =
    "dossaro-cli : la mémoire des paires n'est pas gardée sur ce système, --forget-pair n'a rien à oublier.\n";

// Where the help must say things are, on this system.
#ifdef _WIN32
const std::vector<std::string> systemTopics{"Corbeille",
                                            ".dossaro-versions\\",
                                            "%LOCALAPPDATA%\\Dossaro\\journal\\",
                                            "Ctrl+Break",
                                            "%LOCALAPPDATA%\\Dossaro\\pairs\\",
                                            "130"};
#else
const std::vector<std::string> systemTopics{"~/.local/share/Trash",
                                            "gio trash --restore",
                                            "~/.local/state/dossaro/journal/",
                                            "~/.local/state/dossaro/pairs/",
                                            "SIGHUP",
                                            "130"};
#endif

} // namespace

// Nothing is looked at before the arguments make sense; the folders named here do not exist.
TEST(CliUsage, RefusesWhatItCannotParse)
{
    // Some cases are refused for what they lack once an option has its value: in "--exclude a2b A
    // B" the pattern is a2b, which leaves A and B without a mode. A --exclude or --set at the very
    // end has no value at all, and --journal-format takes its value only after '=', so "tsv" as a
    // separate word is refused.
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{},
                                               {"a2b", "A"},
                                               {"copy", "A", "B"},
                                               {"--fast", "a2b", "A", "B"},
                                               {"a2b", "A", "B", "extra"},
                                               {"--journal-format=csv", "a2b", "A", "B"},
                                               {"--journal-format", "tsv", "a2b", "A", "B"},
                                               {"a2b", "A", "B", "--exclude"},
                                               {"--exclude", "a2b", "A", "B"},
                                               {"exclusions", "A"},
                                               {"exclusions", "A", "B", "--set"},
                                               {"explain", "A", "B"}}) {
        const CliResult result = run(arguments);
        EXPECT_EQ(result.exitStatus, 2) << testing::PrintToString(arguments);
        // The message is the same for every case, so the arguments are printed to tell which one
        // failed.
        EXPECT_EQ(result.err, usage + "Essayez « dossaro-cli --help ».\n") << testing::PrintToString(arguments);
        EXPECT_EQ(result.out, "");
    }
}

TEST(CliUsage, HelpAndVersionGoToStandardOutput)
{
    const CliResult help = run({"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    // Only the beginning is compared, as the help goes on after the usage with the topics looked
    // for below.
    EXPECT_TRUE(help.out.starts_with(usage));
    std::vector<std::string> topics{
        "sync",           "--no-trash",      "--no-state", "--forget-pair", "--journal-format=tsv",
        "--exclude-from", "--no-exclusions", ".gitignore"};
    topics.insert(topics.end(), systemTopics.begin(), systemTopics.end());
    for (const std::string& topic : topics) {
        EXPECT_NE(help.out.find(topic), std::string::npos) << topic;
    }
    const CliResult version = run({"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.out, "dossaro-cli " DOSSARO_VERSION "\n");
}

// With nothing kept there is nothing to forget: saying so beats a run that looks like the pair was forgotten.
TEST(CliUsage, ForgetPairIsRefusedWhereNoMemoryIsKept)
{
    std::ostringstream out;
    std::ostringstream err;

    // The empty fifth argument stands for a system where no memory is kept.
    EXPECT_EQ(RunCli({"--forget-pair", "a2b", "A", "B"}, out, err, false, {}), 2);
    EXPECT_EQ(err.str(), noMemory);
    EXPECT_EQ(out.str(), "");
    // Only the message is compared, not the status: the run may still fail because A and B do not
    // exist. The exact match above keeps this check meaningful, since a misspelt noMemory would
    // differ from any output.
    EXPECT_NE(run({"--dry-run", "--forget-pair", "a2b", "A", "B"}).err, noMemory) << "the companion keeps one";
}
