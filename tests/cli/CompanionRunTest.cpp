#include "tests/cli/CliProcess.h"
#include "tests/support/TempTree.h"

#ifdef _WIN32
#include "platform/windows/WidePath.h"
#include "tests/support/WineDrive.h"

#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

#ifdef _WIN32
constexpr char separator = '\\';
// Hidden by its attribute: a leading dot means nothing on Windows.
const std::string hiddenFolder = "caché";
#else
constexpr char separator = '/';
const std::string hiddenFolder = ".caché";
#endif

// Thirty levels of folders: over 260 characters below the chosen folder alone.
std::string DeepFolder()
{
    std::string folder;
    for (int level = 1; level <= 30; ++level) {
        folder += "dossier-" + std::string(level < 10 ? "0" : "") + std::to_string(level) + "/";
    }
    folder.pop_back();
    return folder;
}

std::string WithSeparators(std::string path)
{
    std::replace(path.begin(), path.end(), '/', separator);
    return path;
}

struct Ran {
    int exitStatus;
    std::vector<std::string> journal;
    std::string err;
};

// The real companion on a tree as users have them: a new file, a newer one, an older one, a hidden folder and
// a file deeper than Windows' old 260-character limit. Every system gives the same journal but for its
// separator, and keeps the version it replaces.
class CompanionRun : public testing::Test {
protected:
    CompanionRun()
    {
        output.build({"home/", "state/", "data/Trash/"});
        tree.build({"A/new.txt", "A/newer.txt", "A/older.txt", "A/" + hiddenFolder + "/inside.txt",
                    "A/" + DeepFolder() + "/deep.txt"});
        tree.writeFile("B/newer.txt", "old in B");
        tree.setLastWrite("B/newer.txt", LocalTime(2020, 1, 1));
        tree.writeFile("B/older.txt", "newer in B");
        tree.setLastWrite("A/older.txt", LocalTime(2020, 1, 1));
#ifdef _WIN32
        const std::wstring hidden = LongPath(tree.path("A/" + hiddenFolder));
        SetFileAttributesW(hidden.c_str(), GetFileAttributesW(hidden.c_str()) | FILE_ATTRIBUTE_HIDDEN);
#endif
    }

    // As a user types them: the system's separators only.
    std::string typed(const std::string& relative) const
    {
        return WithSeparators(tree.path(relative));
    }

    Ran run(const std::string& folderA, const std::string& folderB, const std::string& option = "") const
    {
        std::vector<std::string> arguments{"a2b", folderA, folderB};
        if (!option.empty()) {
            arguments.insert(arguments.begin(), option);
        }
        return command(arguments);
    }

    Ran command(const std::vector<std::string>& given) const
    {
#ifdef _WIN32
        // Wine's shell keeps what it deletes in the trash of $XDG_DATA_HOME, a Linux path, as Linux does.
        const std::string data = WineDrive::UnixPathOf(LongPath(output.path("data")));
#else
        const std::string data = output.path("data");
#endif
        std::vector<std::string> arguments{DOSSARO_CLI};
        arguments.insert(arguments.end(), given.begin(), given.end());
        CliProcess cli(arguments,
                       {"XDG_STATE_HOME=" + output.path("state"), "XDG_DATA_HOME=" + data,
                        "HOME=" + output.path("home"), "LC_ALL=C"},
                       output.path("err"));
        Ran ran{0, {}, {}};
        while (const std::optional<std::string> line = cli.readLine()) {
            ran.journal.push_back(*line);
        }
        ran.exitStatus = cli.wait();
        ran.err = cli.errorOutput();
        return ran;
    }

    TempTree tree;
    TempTree output;
};

} // namespace

// For a script: each line after the side and folder it is about, with the system's separator, and a tab.
TEST_F(CompanionRun, TsvJournalPutsEachLinesFolderBeforeATab)
{
    const Ran ran = run(typed("A"), typed("B"), "--journal-format=tsv");

    EXPECT_EQ(ran.exitStatus, 0) << ran.err;
    const std::string top = std::string("B") + separator;
    const std::string deep = top + WithSeparators(DeepFolder()) + separator;
    EXPECT_EQ(ran.journal, (std::vector<std::string>{
                               std::string("A") + separator + "\tDossier caché non copié : " + hiddenFolder,
                               top + "\tFichier new.txt copié dans B car il n'existait pas.",
                               top + "\tFichier newer.txt mis à jour dans B car était plus récent dans A.",
                               deep + "\tRépertoire " + typed("B/" + DeepFolder()) + separator + " créé.",
                               deep + "\tFichier " + WithSeparators(DeepFolder() + "/deep.txt") +
                                   " copié dans B car il n'existait pas.",
                               "\tMise à jour de B terminée.",
                           }));
}

TEST_F(CompanionRun, GivesTheSameJournalOnEverySystemAndKeepsTheReplacedVersion)
{
    const Ran ran = run(typed("A"), typed("B"));

    EXPECT_EQ(ran.exitStatus, 0) << ran.err;
    EXPECT_EQ(ran.journal,
              (std::vector<std::string>{
                  "Dossier caché non copié : " + hiddenFolder,
                  "Fichier new.txt copié dans B car il n'existait pas.",
                  "Fichier newer.txt mis à jour dans B car était plus récent dans A.",
                  "Répertoire " + typed("B/" + DeepFolder()) + separator + " créé.",
                  "Fichier " + WithSeparators(DeepFolder() + "/deep.txt") + " copié dans B car il n'existait pas.",
                  "Mise à jour de B terminée.",
              }));
    EXPECT_EQ(tree.readFile("B/" + DeepFolder() + "/deep.txt"), "A/" + DeepFolder() + "/deep.txt");
    EXPECT_EQ(tree.readFile("B/older.txt"), "newer in B");
    EXPECT_FALSE(tree.exists("B/" + hiddenFolder));
    EXPECT_EQ(output.readFile("data/Trash/files/newer.txt"), "old in B");
}

// The memory of the pair is kept on every system: a target emptied since the last run is not filled again
// until the pair is forgotten.
TEST_F(CompanionRun, LeavesATargetEmptiedSinceTheLastRunUntilThePairIsForgotten)
{
    tree.build({"P/one.txt", "Q/"});
    ASSERT_EQ(run(typed("P"), typed("Q")).exitStatus, 0);
    const std::string copy = tree.path("Q/one.txt");
    ASSERT_TRUE(std::filesystem::remove(std::u8string(copy.begin(), copy.end())));

    const Ran refused = run(typed("P"), typed("Q"));
    EXPECT_EQ(refused.exitStatus, 2);
    EXPECT_TRUE(
        refused.err.starts_with("Répertoire B vide alors qu'il contenait 1 fichiers à la dernière synchronisation : "))
        << refused.err;
    EXPECT_FALSE(tree.exists("Q/one.txt"));

    EXPECT_EQ(run(typed("P"), typed("Q"), "--forget-pair").exitStatus, 0);
    EXPECT_TRUE(tree.exists("Q/one.txt"));
}

// The pair keeps its rules between runs; options add to them, or set them aside, for one run; a rule that
// cannot be read stops the run before anything is done.
TEST_F(CompanionRun, KeepsThePairsExclusionRulesAndTakesMoreForOneRun)
{
    output.writeFile("rules", "# temporary files\nnew.txt\n");
    const std::string rules = WithSeparators(output.path("rules"));
    const Ran set = command({"exclusions", typed("A"), typed("B"), "--set", rules});
    ASSERT_EQ(set.exitStatus, 0) << set.err;
    EXPECT_EQ(command({"exclusions", typed("A"), typed("B")}).journal,
              (std::vector<std::string>{"# temporary files", "new.txt"}));
    const std::string explained = command({"explain", typed("A"), typed("B"), typed("A/new.txt")}).journal.at(0);
    EXPECT_TRUE(explained.starts_with("new.txt : Exclu par la règle « new.txt » (")) << explained;

    const Ran invalid = command({"--exclude", "[abc", "a2b", typed("A"), typed("B")});
    EXPECT_EQ(invalid.exitStatus, 2);
    EXPECT_EQ(invalid.err, "Règle d'exclusion invalide (--exclude, ligne 1) : « [ » sans « ] »\n");
    EXPECT_TRUE(invalid.journal.empty());

    const Ran ran = command({"--exclude", "newer.txt", "a2b", typed("A"), typed("B")});
    EXPECT_EQ(ran.exitStatus, 0) << ran.err;
    EXPECT_NE(std::find(ran.journal.begin(), ran.journal.end(), "Exclus par les règles : 0 dossier, 2 fichiers."),
              ran.journal.end())
        << testing::PrintToString(ran.journal);
    EXPECT_FALSE(tree.exists("B/new.txt"));
    EXPECT_EQ(tree.readFile("B/newer.txt"), "old in B");

    EXPECT_EQ(command({"--no-exclusions", "a2b", typed("A"), typed("B")}).exitStatus, 0);
    EXPECT_TRUE(tree.exists("B/new.txt"));
}

#ifdef _WIN32
// A drive with no Recycle Bin, where Windows would delete outright: the version stays on the drive.
TEST_F(CompanionRun, KeepsTheReplacedVersionOnARemovableDriveInAFolderOfItsOwn)
{
    const WineDrive drive(LongPath(tree.path("B")), WineDrive::Type::Removable);
    if (!drive.problem().empty()) {
        GTEST_SKIP() << drive.problem();
    }
    const std::string driveRoot = ShortForm(drive.root());

    const Ran ran = run(typed("A"), driveRoot);

    EXPECT_EQ(ran.exitStatus, 0) << ran.err;
    const std::vector<std::string> folders = tree.listing("B/.dossaro-versions");
    ASSERT_EQ(folders.size(), 2u) << "one stamp folder and the version in it";
    const std::string stamp = folders[0].substr(0, folders[0].size() - 1);
    EXPECT_EQ(tree.readFile("B/.dossaro-versions/" + stamp + "/newer.txt"), "old in B");
    EXPECT_EQ(ran.journal.at(ran.journal.size() - 2), "Versions remplacées gardées dans " + driveRoot +
                                                          ".dossaro-versions\\" + stamp +
                                                          " (ce lecteur n'a pas de corbeille).");
    EXPECT_FALSE(output.exists("data/Trash/files/newer.txt"));
}
#endif
