#include "cli/CliCommand.h"
#include "engine/PairStore.h"
#include "platform/linux/RunRegistry.h"
#include "tests/cli/CliProcess.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/ScratchMount.h"
#include "tests/support/ScriptedPairStore.h"
#include "tests/support/TempTree.h"
#include "tests/support/UserFuseMount.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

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
    DossaroCliTest()
    {
        tree.build({"A/", "B/"});
        output.build({"home/", "state/"});
    }

    // The companion called in this process, its output not on a terminal.
    static CliResult run(const std::vector<std::string>& arguments)
    {
        std::ostringstream out;
        std::ostringstream err;
        const int exitStatus = RunCli(arguments, out, err, false);
        return {exitStatus, out.str(), err.str()};
    }

    // Runs the real program, as a shell script would, its standard output going to `outputFile`.
    CliResult runProgram(const std::vector<std::string>& arguments, const std::string& prefix = "",
                         const std::string& outputFile = "")
    {
        std::string command = prefix + shellQuoted(DOSSARO_CLI);
        for (const std::string& argument : arguments) {
            command += " " + shellQuoted(argument);
        }
        const std::string out = outputFile.empty() ? output.path("out") : outputFile;
        command += " >" + shellQuoted(out) + " 2>" + shellQuoted(output.path("err")) + " </dev/null";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, outputFile.empty() ? output.readFile("out") : "",
                output.readFile("err")};
    }

    // The kept journals, oldest first.
    std::vector<std::string> keptJournals() const
    {
        std::vector<std::string> journals;
        if (output.exists("state/dossaro/journal")) {
            for (const std::string& file : output.listing("state/dossaro/journal")) {
                journals.push_back(PrintedLinesOf(output.readFile("state/dossaro/journal/" + file)));
            }
        }
        return journals;
    }

    TempTree tree;
    TempTree output;
    // Kept journals and trash stay in the test's own folders; reasons in English.
    const ScopedVariable home{"HOME", output.path("home").c_str()};
    const ScopedVariable dataHome{"XDG_DATA_HOME", output.path("home/.local/share").c_str()};
    const ScopedVariable stateHome{"XDG_STATE_HOME", output.path("state").c_str()};
    const ScopedVariable language{"LC_ALL", "C"};
};

// Hands everything in `tree` to `owner`, links included.
void giveAway(const TempTree& tree, uid_t owner)
{
    namespace fs = std::filesystem;
    ASSERT_EQ(lchown(tree.path().c_str(), owner, owner), 0);
    for (const auto& entry : fs::recursive_directory_iterator(tree.path())) {
        ASSERT_EQ(lchown(entry.path().c_str(), owner, owner), 0);
    }
}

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
    for (const Refusal& c : {
             Refusal{{"a2b", "", b}, 2, "Répertoire A non choisi.\n"},
             Refusal{{"sync", a, ""}, 2, "Répertoire B non choisi.\n"},
             Refusal{{"a2b", tree.path("nope"), b}, 2, "Répertoire A introuvable : " + tree.path("nope") + "\n"},
             Refusal{{"b2a", a, tree.path("A/f")}, 2, "Répertoire B introuvable : " + tree.path("A/f") + "\n"},
             Refusal{{"a2b", tree.path("no\n\033[2Jpe"), b},
                     2,
                     "Répertoire A introuvable : " + tree.path("no\\n\\x1B[2Jpe") + "\n"},
             Refusal{{"sync", a, a + "/."}, 2, "A et B sont le même répertoire : " + a + "/.\n"},
             Refusal{{"a2b", a, a + "/backup"}, 2, "B est à l'intérieur de A : " + a + "/backup\n"},
         }) {
        const CliResult result = run(c.arguments);
        EXPECT_EQ(result.exitStatus, c.exitStatus) << testing::PrintToString(c.arguments);
        EXPECT_EQ(result.err, c.err) << testing::PrintToString(c.arguments);
        EXPECT_EQ(result.out, "");
    }
    EXPECT_TRUE(tree.listing("B").empty());
    EXPECT_EQ(tree.listing("A"), std::vector<std::string>{"f"});
    EXPECT_TRUE(keptJournals().empty());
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
                              "Fichier 2001/a.jpg copié dans B car il n'existait pas.\n"
                              "Fichier y.txt copié dans A car il n'existait pas.\n"
                              "Synchronisation terminée.\n");
    EXPECT_EQ(tree.readFile("B/2001/a.jpg"), "A/2001/a.jpg");
    EXPECT_EQ(tree.readFile("A/y.txt"), "B/y.txt");
    EXPECT_EQ(keptJournals(), std::vector<std::string>{result.out});
}

// A tab in a name is written out: a line keeps its two columns, and the kept journal its lines as printed.
TEST_F(DossaroCliTest, TsvJournalKeepsTwoColumnsWhateverTheNames)
{
    tree.build({"A/x.txt", "A/a\tb/c.txt"});

    const CliResult result = run({"--journal-format=tsv", "a2b", tree.path("A"), tree.path("B")});

    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, "B/\tFichier x.txt copié dans B car il n'existait pas.\n"
                          "B/a\\tb/\tRépertoire " +
                              tree.path("B") +
                              "/a\\tb/ créé.\n"
                              "B/a\\tb/\tFichier a\\tb/c.txt copié dans B car il n'existait pas.\n"
                              "\tMise à jour de B terminée.\n");
    ASSERT_EQ(keptJournals().size(), 1u);
    EXPECT_EQ(keptJournals().front(), PrintedLinesOf(".\n\n" + result.out + "\n"));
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
                            "Fichier new/deep/one copié dans B car il n'existait pas.\n"
                            "Fichier new/deep/two copié dans B car il n'existait pas.\n"
                            "Fichier only-in-b copié dans A car il n'existait pas.\n"
                            "Synchronisation terminée.\n");
    EXPECT_EQ(keptJournals(), std::vector<std::string>{real.out}) << "a dry run keeps no journal";
}

// Case twins make every run ask whether B ignores case. A dry run, and a run with nothing to copy, learn it
// from B's entries or the pair's memory, never by writing there: B's last write stays as it was, on a drive that
// keeps case apart and on a FAT drive, which ignores it.
TEST_F(DossaroCliTest, NeitherADryRunNorARunWithNothingToCopyWritesIntoTheTarget)
{
    const ScratchMount fat(ScratchMount::Kind::VfatImage, tree.path("fat"), 4096);
    tree.build({"A/Photo.jpg", "A/photo.jpg"});
    for (const std::string target : {"plain", "fat"}) {
        if (target == "fat" && !fat.mounted()) {
            GTEST_SKIP() << fat.problem();
        }
        SCOPED_TRACE(target);
        const std::string b = target == "fat" ? "fat/B" : "B " + target;
        tree.build({b + "/"});
        // Whether the run said it took B to ignore case, nothing there telling.
        const auto unchangedBy = [&](std::vector<std::string> arguments) {
            tree.setLastWrite(b, LocalTime(2020, 1, 1));
            arguments.insert(arguments.end(), {"a2b", tree.path("A"), tree.path(b)});
            const CliResult result = run(arguments);
            EXPECT_EQ(tree.lastWrite(b), LocalTime(2020, 1, 1)) << testing::PrintToString(arguments);
            return result.out.find("Le lecteur de B n'a pu dire") != std::string::npos;
        };

        EXPECT_TRUE(unchangedBy({"--dry-run"}));
        EXPECT_EQ(tree.listing(b), std::vector<std::string>{});
        run({"a2b", tree.path("A"), tree.path(b)});
        EXPECT_EQ(tree.listing(b).size(), target == "fat" ? 1u : 2u);
        unchangedBy({});
        EXPECT_FALSE(unchangedBy({"--dry-run"}));
    }
}

TEST_F(DossaroCliTest, ReplacedVersionGoesToTheTrashUnlessNoTrashIsGiven)
{
    tree.build({"A/report.odt", "B/report.odt"});
    tree.setLastWrite("B/report.odt", LocalTime(2001, 1, 1));
    const std::string trash = "home/.local/share/Trash/files";

    EXPECT_EQ(run({"a2b", tree.path("A"), tree.path("B")}).exitStatus, 0);
    EXPECT_EQ(output.readFile(trash + "/report.odt"), "B/report.odt");

    tree.writeFile("B/report.odt", "edited in B");
    tree.setLastWrite("B/report.odt", LocalTime(2001, 1, 1));
    const CliResult result = run({"--no-trash", "a2b", tree.path("A"), tree.path("B")});

    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, "Fichier report.odt mis à jour dans B car était plus récent dans A.\n"
                          "Mise à jour de B terminée.\n");
    EXPECT_EQ(tree.readFile("B/report.odt"), "A/report.odt");
    EXPECT_EQ(output.listing(trash), std::vector<std::string>{"report.odt"}) << "the edit was not kept";
}

struct UnwritableOutput {
    std::vector<std::string> arguments;
    std::string err;
};

// A journal or help that could not be written is never a success, and the run stops as on a signal.
TEST_F(DossaroCliTest, FullOutputGivesExitOneAndSaysSo)
{
    tree.build({"A/to-b", "B/to-a"});
    for (const UnwritableOutput& c : {
             UnwritableOutput{{"sync", tree.path("A"), tree.path("B")},
                              "dossaro-cli : impossible d'écrire le journal : No space left on device\n"},
             UnwritableOutput{{"--help"},
                              "dossaro-cli : impossible d'écrire sur la sortie standard : No space left on device\n"},
         }) {
        const CliResult result = runProgram(c.arguments, "", "/dev/full");
        EXPECT_EQ(result.exitStatus, 1) << c.arguments[0];
        EXPECT_EQ(result.err, c.err);
    }
    EXPECT_EQ(keptJournals(), std::vector<std::string>{"Fichier to-b copié dans B car il n'existait pas.\n"
                                                       "Arrêt demandé.\n"
                                                       "Synchronisation interrompue.\n"});
    EXPECT_FALSE(tree.exists("A/to-a")) << "the second pass does not start";
}

// Any user can fill the registry's folder; a run that could not register there would go unseen by the
// others, so it says why, writes nothing and exits 2.
TEST_F(DossaroCliTest, RunThatCannotRegisterExitsTwoAndWritesNothing)
{
    const std::string registry = RunRegistry().location();
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can mount a registry of the test's own";
    }
    if (registry.empty() || registry == "/tmp") {
        GTEST_SKIP() << "the registry here is '" << registry << "', where the test's folders lie";
    }
    tree.build({"A/a.txt"});
    // In a mount namespace of its own, a tmpfs filled to its last byte and inode stands for the registry.
    const std::string fullRegistry =
        "unshare --mount --propagation private sh -c '"
        "mount -t tmpfs -o size=64k,nr_inodes=16,mode=1777 tmpfs \"$1\" || exit 77; "
        "cat /dev/zero >\"$1/fill\" 2>/dev/null; i=0; while touch \"$1/$i\" 2>/dev/null; do i=$((i + 1)); done; "
        "shift; exec \"$@\"' sh " +
        shellQuoted(registry) + " ";

    const CliResult refused = runProgram({"a2b", tree.path("A"), tree.path("B")}, fullRegistry);

    if (refused.exitStatus == 77) {
        GTEST_SKIP() << "no tmpfs can be mounted in a mount namespace of the test's own";
    }
    EXPECT_EQ(refused.exitStatus, 2);
    EXPECT_EQ(refused.err, "Impossible d'enregistrer la synchronisation : No space left on device.\n");
    EXPECT_EQ(refused.out, "");
    EXPECT_TRUE(tree.listing("B").empty());
    EXPECT_TRUE(keptJournals().empty());
}

// Names stay byte for byte, whatever the user's language; only the system's reasons follow it.
TEST_F(DossaroCliTest, SystemReasonsFollowTheUsersLanguage)
{
    TempTree locales;
    const std::string build =
        "localedef -i fr_FR -f UTF-8 " + shellQuoted(locales.path("fr_FR.UTF-8")) + " >/dev/null 2>&1";
    if (std::system(build.c_str()) != 0) {
        GTEST_SKIP() << "localedef cannot build fr_FR.UTF-8 (package locales)";
    }
    tree.build({"A/photo.jpg", "B/photo.jpg/"});
    tree.writeFile("A/caf\xE9\tbar", "latin-1 name");
    const std::vector<std::string> arguments = {"a2b", tree.path("A"), tree.path("B")};

    const CliResult french = runProgram(arguments, "LOCPATH=" + shellQuoted(locales.path()) + " LC_ALL=fr_FR.UTF-8 ");

    EXPECT_EQ(french.exitStatus, 1);
    EXPECT_EQ(french.out, "Fichier caf\xE9\\tbar copié dans B car il n'existait pas.\n"
                          "Échec de la copie du fichier photo.jpg dans B : est un dossier.\n"
                          "Mise à jour de B terminée. 1 échec(s), voir le journal.\n");
}

// Run by an ordinary user, the companion follows that user's own links and root's, and no one else's.
TEST_F(DossaroCliTest, UserFollowsOnlyItsOwnLinksAndRoots)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "acting as two other users needs root";
    }
    constexpr uid_t user = 65534;
    tree.build({"mine/a.txt", "roots/b.txt", "theirs/c.txt", "A/into/d.txt", "elsewhere/"});
    giveAway(tree, user);
    giveAway(output, user);
    const auto link = [&](const std::string& at, const std::string& target, uid_t owner) {
        ASSERT_EQ(symlink(tree.path(target).c_str(), tree.path(at).c_str()), 0);
        ASSERT_EQ(lchown(tree.path(at).c_str(), owner, owner), 0);
    };
    link("A/mine", "mine", user);
    link("A/roots", "roots", 0);
    link("A/theirs", "theirs", 1234);
    // A folder the user could write into, were the link followed.
    link("B/into", "elsewhere", 1234);

    const CliResult result =
        runProgram({"a2b", tree.path("A"), tree.path("B")}, "setpriv --reuid=65534 --regid=65534 --clear-groups ");

    EXPECT_EQ(result.exitStatus, 1) << result.err;
    EXPECT_NE(result.out.find("Lien symbolique non suivi : " + tree.path("A/theirs") +
                              " (un autre utilisateur a pu le placer ou choisir où il mène).\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("Lien symbolique non suivi : " + tree.path("B/into") +
                              " (un autre utilisateur a pu le placer ou choisir où il mène).\n"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(tree.readFile("B/mine/a.txt"), "mine/a.txt");
    EXPECT_EQ(tree.readFile("B/roots/b.txt"), "roots/b.txt");
    EXPECT_FALSE(tree.exists("B/theirs"));
    EXPECT_TRUE(tree.listing("elsewhere").empty());
}

// Root with a user's environment (sudo -E): her home is hers, and its links lead into a folder of root's.
// Nothing is made, read or removed there: the run goes without the memory and without keeping its journal,
// and says so.
TEST_F(DossaroCliTest, RootWithAUsersHomeKeepsNothingThroughHerFolders)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "another user's home can only be made by root";
    }
    output.build({"alice/.local/", "rootonly/dossaro/journal/", "rootonly/dossaro/pairs/"});
    for (int minute = 0; minute < 101; ++minute) {
        char name[32];
        std::snprintf(name, sizeof name, "2020-01-01T%02d-%02d-00.txt", minute / 60, minute % 60);
        output.writeFile(std::string("rootonly/dossaro/journal/") + name, "root's");
    }
    const std::vector<std::string> rootsFiles = output.listing("rootonly");
    ASSERT_EQ(symlink(output.path("rootonly").c_str(), output.path("alice/.local/state").c_str()), 0);
    giveAway(output, 0);
    for (const char* hers : {"alice", "alice/.local", "alice/.local/state"}) {
        ASSERT_EQ(lchown(output.path(hers).c_str(), 1234, 1234), 0);
    }
    const ScopedVariable herHome("HOME", output.path("alice").c_str());
    const ScopedVariable noStateHome("XDG_STATE_HOME", nullptr);
    tree.build({"A/doc.txt"});

    const CliResult result = run({"a2b", tree.path("A"), tree.path("B")});

    const std::string reason = "le dossier " + output.path("alice") + " appartient à un autre utilisateur";
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, "Journal de cette synchronisation non gardé : " + reason +
                              ".\n"
                              "Mémoire de la paire non utilisée (" +
                              reason +
                              ") ; cette synchronisation se fait sans elle.\n"
                              "Fichier doc.txt copié dans B car il n'existait pas.\n"
                              "Mise à jour de B terminée.\n");
    EXPECT_EQ(output.listing("rootonly"), rootsFiles);
}

struct MemoryUse {
    std::vector<std::string> options;
    bool storeAskedFor;
    bool forgets;
};

// The memory is used unless told not to; the pair is forgotten before the run only when asked, never by a
// dry run, which shows the run after forgetting without the memory instead.
// The program's own folders are used only as themselves: where one is a link, the run keeps neither its journal
// nor the pair's memory through it, reads nothing there either, and says so.
TEST_F(DossaroCliTest, OwnFoldersThatAreLinksAreNotUsed)
{
    output.build({"elsewhere/journal/", "elsewhere/pairs/", "state/dossaro/"});
    for (const std::string name : {"journal", "pairs"}) {
        ASSERT_EQ(symlink(output.path("elsewhere/" + name).c_str(), output.path("state/dossaro/" + name).c_str()), 0);
    }
    tree.build({"A/doc.txt"});

    const CliResult result = run({"a2b", tree.path("A"), tree.path("B")});

    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, "Journal de cette synchronisation non gardé : le dossier " +
                              output.path("state/dossaro/journal") +
                              " est un lien.\n"
                              "Mémoire de la paire non utilisée (le dossier " +
                              output.path("state/dossaro/pairs") +
                              " est un lien) ; cette synchronisation se fait sans elle.\n"
                              "Fichier doc.txt copié dans B car il n'existait pas.\n"
                              "Mise à jour de B terminée.\n");
    EXPECT_EQ(output.listing("elsewhere"), (std::vector<std::string>{"journal/", "pairs/"}));
}

TEST_F(DossaroCliTest, MemoryOfThePairIsUsedAndForgottenAsTold)
{
    tree.build({"A/a.txt"});
    const std::vector<std::pair<std::string, std::string>> thePair{{tree.path("A"), tree.path("B")}};
    for (const MemoryUse& c : {
             MemoryUse{{}, true, false},
             MemoryUse{{"--dry-run"}, true, false},
             MemoryUse{{"--no-state"}, false, false},
             MemoryUse{{"--forget-pair"}, true, true},
             MemoryUse{{"--no-state", "--forget-pair"}, true, true},
             MemoryUse{{"--dry-run", "--forget-pair"}, false, false},
         }) {
        ScriptedPairStore store;
        int asked = 0;
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"a2b", tree.path("A"), tree.path("B")});
        std::ostringstream out;
        std::ostringstream err;

        const int exitStatus = RunCli(arguments, out, err, false, [&](bool) -> PairStore& {
            ++asked;
            return store;
        });

        const std::string options = testing::PrintToString(c.options);
        EXPECT_EQ(exitStatus, 0) << options << err.str();
        EXPECT_EQ(out.str(), "Fichier a.txt copié dans B car il n'existait pas.\n"
                             "Mise à jour de B terminée.\n")
            << options;
        EXPECT_EQ(asked, c.storeAskedFor ? 1 : 0) << options;
        EXPECT_EQ(store.forgotten, c.forgets ? thePair : decltype(thePair){}) << options;
        std::filesystem::remove(tree.path("B/a.txt"));
    }
}

// The real memory, end to end: a drive that held the backup and is now an empty mount point is not filled,
// until the user forgets the pair.
TEST_F(DossaroCliTest, EmptiedTargetIsRefusedUntilThePairIsForgotten)
{
    tree.build({"A/a.txt", "A/b.txt"});
    const std::string a = tree.path("A");
    const std::string b = tree.path("B");
    ASSERT_EQ(runProgram({"a2b", a, b}).exitStatus, 0);
    ASSERT_EQ(runProgram({"a2b", a, b}).out, "Mise à jour de B terminée.\n");
    std::filesystem::remove(tree.path("B/a.txt"));
    std::filesystem::remove(tree.path("B/b.txt"));

    const CliResult refused = runProgram({"a2b", a, b});
    EXPECT_EQ(refused.exitStatus, 2);
    EXPECT_EQ(refused.err, "Répertoire B vide alors qu'il contenait 2 fichiers à la dernière synchronisation : " + b +
                               "\nSi ce dossier a été vidé exprès, relancez avec --forget-pair.\n");
    EXPECT_FALSE(tree.exists("B/a.txt"));

    EXPECT_EQ(runProgram({"--forget-pair", "a2b", a, b}).exitStatus, 0);
    EXPECT_TRUE(tree.exists("B/a.txt"));
    EXPECT_EQ(runProgram({"--no-state", "a2b", a, b}).exitStatus, 0);
}

// B on a drive that goes away as the run puts its fourth copy in place: its FUSE program is killed and the
// mount answers ENOTCONN. One line says what was not copied, the run ends interrupted and A is as it was;
// the memory of the pair is not written.
TEST_F(DossaroCliTest, DriveGoneAwayStopsTheRunWithOneLine)
{
    constexpr uid_t nobody = 65534;
    std::vector<std::string> names;
    for (int number = 1; number <= 10; ++number) {
        names.push_back("photo-" + std::to_string(number) + ".jpg");
        tree.writeFile("A/" + names.back(), "picture of " + names.back());
    }
    const std::vector<std::string> filesOfA = tree.listing("A");
    tree.build({"drive/"});
    // The FUSE program runs as nobody, and writes into the drive's folder.
    ASSERT_EQ(chmod(tree.path().c_str(), 0755), 0);
    ASSERT_EQ(chown(tree.path("drive").c_str(), nobody, nobody), 0);
    const UserFuseMount drive(tree.path("drive"), tree.path("B"), nobody, {.writable = true, .vanishAtRename = 4});
    if (!drive.mounted()) {
        GTEST_SKIP() << drive.problem();
    }

    const CliResult result = runProgram({"a2b", tree.path("A"), tree.path("B")});

    std::vector<std::string> inPlace = tree.listing("drive");
    std::erase_if(inPlace, [](const std::string& path) { return path.starts_with(".dossaro-staging"); });
    ASSERT_EQ(inPlace.size(), 3u) << result.out << result.err;
    std::string expected;
    for (const std::string& name : inPlace) {
        EXPECT_EQ(tree.readFile("drive/" + name), tree.readFile("A/" + name));
        expected += "Fichier " + name + " copié dans B car il n'existait pas.\n";
    }
    expected += "Le lecteur de B n'est plus accessible : 7 fichiers n'ont pas été copiés.\n"
                "Mise à jour de B interrompue : lecteur débranché, 7 fichiers non copiés.\n";
    EXPECT_EQ(result.out, expected);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(tree.listing("A"), filesOfA);
    for (const std::string& name : names) {
        EXPECT_EQ(tree.readFile("A/" + name), "picture of " + name);
    }
    EXPECT_FALSE(output.exists("state/dossaro/pairs") && !output.listing("state/dossaro/pairs").empty());
}

// However A is typed, the pair has one memory: each run finds what the one before it saw, and tells the
// conflict.
TEST_F(DossaroCliTest, EverySpellingOfAFolderSharesOneMemory)
{
    tree.build({"A/doc.txt"});
    ASSERT_EQ(symlink(tree.path("A").c_str(), tree.path("linkToA").c_str()), 0);
    const std::string b = tree.path("B");
    ASSERT_EQ(runProgram({"sync", tree.path("A/."), b}).exitStatus, 0);

    int day = 1;
    for (const std::string& a : {tree.path("A"), tree.path("linkToA"), tree.path("B/../A/"), tree.path("A/.")}) {
        ++day;
        tree.writeFile("A/doc.txt", "A's edit " + std::to_string(day));
        tree.writeFile("B/doc.txt", "B's edit " + std::to_string(day));
        tree.setLastWrite("A/doc.txt", LocalTime(2026, 5, day, 12));
        tree.setLastWrite("B/doc.txt", LocalTime(2026, 5, day, 11));

        const CliResult result = runProgram({"sync", a, b});

        EXPECT_EQ(result.exitStatus, 0) << a << result.err;
        EXPECT_EQ(result.out, "Fichier doc.txt mis à jour dans B car était plus récent dans A.\n"
                              "Conflit : le fichier doc.txt a été modifié dans A et dans B depuis la dernière "
                              "synchronisation ; la version de B est dans la corbeille.\n"
                              "Synchronisation terminée. 1 conflit(s).\n")
            << a;
    }
    std::vector<std::string> memories = output.listing("state/dossaro/pairs");
    std::erase_if(memories, [](const std::string& name) { return name.ends_with(".previous.sqlite"); });
    EXPECT_EQ(memories.size(), 1u) << testing::PrintToString(memories);
}

struct DanglingLink {
    const char* what;
    const char* link; // in A
    const char* target;
};

// A link that leads nowhere gets its line, and is no failure: nothing else is said or copied, and the
// companion exits 0.
TEST_F(DossaroCliTest, DanglingLinkGetsOneLineAndIsNoFailure)
{
    for (const DanglingLink& c : {
             DanglingLink{"in the chosen folder", "notes.txt", "notes-deleted.txt"},
             DanglingLink{"in a subfolder", "photos/latest.jpg", "../../elsewhere/latest.jpg"},
             DanglingLink{"to a missing folder", "Projets", "/nonexistent-dossaro-folder/"},
         }) {
        TempTree folders;
        folders.build({"A/kept.txt", "A/photos/2001.jpg", "B/"});
        ASSERT_EQ(symlink(c.target, folders.path(std::string("A/") + c.link).c_str()), 0) << c.what;
        const std::vector<std::string> sourceBefore = folders.listing("A");

        const CliResult result = runProgram({"--no-state", "a2b", folders.path("A"), folders.path("B")});

        EXPECT_EQ(result.exitStatus, 0) << c.what;
        // The whole source is scanned before anything is copied.
        EXPECT_EQ(result.out, "Lien symbolique sans cible : " + folders.path(std::string("A/") + c.link) +
                                  "\n"
                                  "Fichier kept.txt copié dans B car il n'existait pas.\n"
                                  "Répertoire " +
                                  folders.path("B/photos/") +
                                  " créé.\n"
                                  "Fichier photos/2001.jpg copié dans B car il n'existait pas.\n"
                                  "Mise à jour de B terminée.\n")
            << c.what;
        EXPECT_EQ(result.err, "") << c.what;
        EXPECT_EQ(folders.listing("B"), (std::vector<std::string>{"kept.txt", "photos/", "photos/2001.jpg"})) << c.what;
        EXPECT_EQ(folders.listing("A"), sourceBefore) << c.what;
    }
}
