#include "TempTree.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

namespace {

struct CliResult {
    int exitStatus;
    std::string out;
    std::string err;
};

std::string shellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

class DossaroCliTest : public testing::Test {
protected:
    DossaroCliTest() { tree.build({"A/", "B/"}); }

    // Runs the real program, as a shell script would.
    CliResult run(const std::vector<std::string>& arguments)
    {
        std::string command = shellQuoted(DOSSARO_CLI);
        for (const std::string& argument : arguments) {
            command += " " + shellQuoted(argument);
        }
        command += " >" + shellQuoted(output.path("out")) + " 2>" + shellQuoted(output.path("err")) + " </dev/null";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output.readFile("out"), output.readFile("err")};
    }

    TempTree tree;
    TempTree output;
};

struct Refusal {
    std::vector<std::string> arguments;
    int exitStatus;
    std::string err;
};

} // namespace

TEST_F(DossaroCliTest, RefusesWhatItCannotRunAndChangesNothing)
{
    const std::string a = tree.path("A");
    const std::string b = tree.path("B");
    tree.build({"A/f"});
    const std::string usage = "Usage : dossaro-cli [--dry-run] MODE DOSSIER_A DOSSIER_B\n"
                              "Essayez « dossaro-cli --help ».\n";
    for (const Refusal& c : {
             Refusal{{}, 2, usage},
             Refusal{{"a2b", a}, 2, usage},
             Refusal{{"copy", a, b}, 2, usage},
             Refusal{{"--fast", "a2b", a, b}, 2, usage},
             Refusal{{"a2b", a, b, "extra"}, 2, usage},
             Refusal{{"a2b", "", b}, 2, "Répertoire A non choisi.\n"},
             Refusal{{"sync", a, ""}, 2, "Répertoire B non choisi.\n"},
             Refusal{{"a2b", tree.path("nope"), b}, 2, "Répertoire A introuvable : " + tree.path("nope") + "\n"},
             Refusal{{"b2a", a, tree.path("A/f")}, 2, "Répertoire B introuvable : " + tree.path("A/f") + "\n"},
         }) {
        const CliResult result = run(c.arguments);
        EXPECT_EQ(result.exitStatus, c.exitStatus) << testing::PrintToString(c.arguments);
        EXPECT_EQ(result.err, c.err) << testing::PrintToString(c.arguments);
        EXPECT_EQ(result.out, "");
    }
    EXPECT_TRUE(tree.listing("B").empty());
}

TEST_F(DossaroCliTest, HelpAndVersionGoToStandardOutput)
{
    const CliResult help = run({"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_TRUE(help.out.starts_with("Usage : dossaro-cli [--dry-run] MODE DOSSIER_A DOSSIER_B\n"));
    EXPECT_NE(help.out.find("sync"), std::string::npos);
    const CliResult version = run({"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_TRUE(version.out.starts_with("dossaro-cli "));
}

TEST_F(DossaroCliTest, PrintsTheJournalThenTheStatus)
{
    tree.build({"A/x.txt", "A/2001/a.jpg", "B/y.txt"});

    const CliResult result = run({"sync", tree.path("A"), tree.path("B") + "/"});

    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "Fichier x.txt copié dans B car il n'existait pas.\n"
                          "Répertoire " +
                              tree.path("B/2001/") +
                              " créé.\n"
                              "Fichier a.jpg copié dans B car il n'existait pas.\n"
                              "Fichier y.txt copié dans A car il n'existait pas.\n"
                              "Synchronisation terminée.\n");
    EXPECT_EQ(tree.readFile("B/2001/a.jpg"), "A/2001/a.jpg");
    EXPECT_EQ(tree.readFile("A/y.txt"), "B/y.txt");
}

TEST_F(DossaroCliTest, FailureGivesExitOneAndSaysSo)
{
    tree.build({"A/photo.jpg", "B/photo.jpg/"});

    const CliResult result = run({"a2b", tree.path("A"), tree.path("B")});

    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, "Échec de la copie du fichier photo.jpg dans B : Is a directory.\n"
                          "Mise à jour de B terminée. 1 échec(s), voir le journal.\n");
}

TEST_F(DossaroCliTest, DryRunPrintsWhatARealRunDoesAndChangesNothing)
{
    tree.build({"A/new/deep/one", "A/new/deep/two", "A/older", "B/older", "B/only-in-b"});
    tree.setLastWrite("B/older", LocalTime(2001, 1, 1));
    const std::vector<std::string> before = tree.listing();
    const std::vector<std::string> arguments = {"sync", tree.path("A"), tree.path("B")};

    std::vector<std::string> dryArguments = arguments;
    dryArguments.insert(dryArguments.begin(), "--dry-run");
    const CliResult dry = run(dryArguments);
    EXPECT_EQ(tree.listing(), before);

    const CliResult real = run(arguments);
    EXPECT_EQ(dry.exitStatus, 0);
    EXPECT_EQ(dry.out, real.out);
    EXPECT_EQ(real.out, "Fichier older mis à jour dans B car était plus récent dans A.\n"
                        "Répertoire " +
                            tree.path("B/new/deep/") +
                            " créé.\n"
                            "Fichier one copié dans B car il n'existait pas.\n"
                            "Fichier two copié dans B car il n'existait pas.\n"
                            "Fichier only-in-b copié dans A car il n'existait pas.\n"
                            "Synchronisation terminée.\n");
}
