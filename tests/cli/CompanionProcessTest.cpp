#include "tests/cli/CliProcess.h"
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

namespace {

struct Ran {
    int exitStatus;
    std::string out;
    std::string err;
};

// The real program, its output redirected as a script would have it: what main adds to RunCli shows here
// (arguments as typed, bytes and line ends as they are).
class CompanionProcessTest : public testing::Test {
protected:
    CompanionProcessTest() { output.build({"home/", "state/"}); }

    Ran run(std::vector<std::string> arguments) const
    {
        arguments.insert(arguments.begin(), DOSSARO_CLI);
        CliProcess cli(arguments, {"XDG_STATE_HOME=" + output.path("state"), "HOME=" + output.path("home"), "LC_ALL=C"},
                       output.path("err"));
        std::string out = cli.readRest();
        const int exitStatus = cli.wait();
        return {exitStatus, std::move(out), cli.errorOutput()};
    }

    TempTree tree;
    TempTree output;
};

} // namespace

TEST_F(CompanionProcessTest, WritesUtf8LinesEndingInLineFeed)
{
    const Ran refused = run({"--fast", "a2b", "A", "B"});
    EXPECT_EQ(refused.exitStatus, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err,
              "Usage : dossaro-cli [--dry-run] [--no-trash] [--no-state] [--forget-pair] [--journal-format=tsv]\n"
              "                   [--exclude MOTIF]... [--exclude-from FICHIER]... [--no-exclusions]\n"
              "                   MODE DOSSIER_A DOSSIER_B\n"
              "        dossaro-cli exclusions DOSSIER_A DOSSIER_B [--set FICHIER]\n"
              "        dossaro-cli explain DOSSIER_A DOSSIER_B CHEMIN\n"
              "Essayez « dossaro-cli --help ».\n");

    const Ran version = run({"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.out, "dossaro-cli " DOSSARO_VERSION "\n");
}

// "Ω" is in no Western code page: a folder name read through one would not be found, or be shown changed.
TEST_F(CompanionProcessTest, FolderNamesArriveAsTyped)
{
    tree.build({"Ωmega été/photo.jpg", "B/"});

    const Ran missing = run({"a2b", tree.path("Ωmega"), tree.path("B")});
    EXPECT_EQ(missing.exitStatus, 2);
    EXPECT_EQ(missing.err, "Répertoire A introuvable : " + tree.path("Ωmega") + "\n");

    const Ran copied = run({"a2b", tree.path("Ωmega été"), tree.path("B")});
    EXPECT_EQ(copied.exitStatus, 0) << copied.err;
    EXPECT_EQ(copied.out, "Fichier photo.jpg copié dans B car il n'existait pas.\n"
                          "Mise à jour de B terminée.\n");
    EXPECT_EQ(tree.readFile("B/photo.jpg"), "Ωmega été/photo.jpg");
}
