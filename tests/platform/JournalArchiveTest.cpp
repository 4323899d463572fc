/*
 * Runs the sync engine with a journal archive standing between it and a recording front, then
 * compares the files the archive left on disk with what the front was shown. The fixture's run()
 * builds a new archive over the same front and temporary tree for each run, with a clock fixed by
 * the caller, so file names can be foretold. A test fills A and B first, calls run(), and reads
 * the journal folder once the archive is gone. The parameterised suite at the end needs no run: it
 * checks how the default folder follows from the environment.
 */
#include "platform/JournalArchive.h"
#include "engine/JournalText.h"
#include "engine/SyncEngine.h"
#include "platform/ThisComputer.h"
#include "platform/linux/LinuxFileServices.h"
#include "tests/support/RecordingUserInterface.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

using Lines = std::vector<std::string>;

// Built from local time because the file names are in local time: this gives 2026-12-16T04-30-12
// in whatever zone the tests run.
const std::time_t runStart = LocalTime(2026, 12, 16, 4, 30, 12).seconds;

// A run of the engine through the archive, over folders A and B of a temporary tree.
class JournalArchiveTest : public testing::Test {
protected:
    JournalArchiveTest() { tree.build({"A/", "B/", "journal/"}); }

    // Runs a2b through an archive kept in `folder`, started at `start`; returns the run's file, relative.
    std::string run(std::time_t start = runStart, const std::string& folder = "journal")
    {
        JournalArchive archive(ui, tree.path(folder), [start] { return start; });
        LinuxFileServices files;
        SyncEngine(archive, files).SyncFolders(UpdateBFromA, tree.path("A"), tree.path("B"));
        // An archive that could keep no file has an empty runFile(), passed on as "". Otherwise
        // the tree's path and the slash after it are cut off, which leaves
        // "journal/2026-12-16T04-30-12.txt".
        return archive.runFile().empty() ? "" : archive.runFile().substr(tree.path().size() + 1);
    }

    // The front's own view of the last run's lines and status, as the archive should hold them.
    std::string shownLines() const
    {
        // Needs a run that has ended with a status. The status closes the text after a lone tab,
        // its folder field being empty, as in the file.
        std::string text;
        for (const JournalLine& line : ui.lines) {
            text += JournalFolderText(line, '/') + "\t" + line.text + "\n";
        }
        return text + "\t" + ui.statuses.back() + "\n";
    }

    // The lines of a kept journal, between its heading and its summary.
    static std::string linesOf(const std::string& kept)
    {
        // The first blank line ends the heading and the next one precedes the totals; both must be
        // there. The + 1 keeps the line break of the last line, so the result compares equal to
        // shownLines().
        const std::size_t start = kept.find("\n\n") + 2;
        return kept.substr(start, kept.find("\n\n", start) + 1 - start);
    }

    TempTree tree;
    RecordingUserInterface ui;
};

// A null stateHome is the case of a variable that is not set, as distinct from an empty one. The
// name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct FolderCase {
    const char* name;
    const char* stateHome;
    const char* home;
    const char* folder;
};

class DefaultJournalFolder : public testing::TestWithParam<FolderCase> {};

} // namespace

// A person reads it as it is, a script splits it at its blank lines, its colons and its tabs. A journal kept
// before runs had headings stays as it was.
TEST_F(JournalArchiveTest, KeepsAHeadingEachLineWithItsFolderAndASummary)
{
    // The folder B/bad stands where the file A/bad should go, which makes that one copy fail with
    // EISDIR while the others go on.
    tree.build({"A/bad", "A/plain", "A/sub/two", "B/bad/"});
    tree.writeFile("A/forged\nÉchec de la copie", "x");
    const std::string older = "journal/2026-12-15T10-00-00.txt";
    const std::string olderText = "Fichier plain copié dans B car il n'existait pas.\nMise à jour de B terminée.\n";
    tree.writeFile(older, olderText);

    const std::string file = run();

    EXPECT_EQ(file, "journal/2026-12-16T04-30-12.txt");
    EXPECT_EQ(ui.journal.size(), 5u) << "the front still gets every line";
    EXPECT_EQ(ui.statuses, Lines{"Mise à jour de B terminée. 1 échec(s), voir le journal."});
    // The expected heading calls UserName() too, so an empty name would match itself unnoticed.
    ASSERT_FALSE(UserName().empty());
    // The line break in the forged name is expected as a backslash and an n, or the name could
    // pass for a journal line of its own. The 17 bytes are the contents of the three files copied:
    // "x", and the paths "A/plain" (7) and "A/sub/two" (9) that build() wrote as contents.
    const Lines kept{
        "Début : 2026-12-16 04:30:12",
        "Mode : mise à jour de B d'après A",
        "A : " + tree.path("A"),
        "B : " + tree.path("B"),
        "Utilisateur : " + UserName(),
        "",
        "B/\tÉchec de la copie du fichier bad dans B : " + std::string(std::strerror(EISDIR)) + ".",
        "B/\tFichier forged\\nÉchec de la copie copié dans B car il n'existait pas.",
        "B/\tFichier plain copié dans B car il n'existait pas.",
        "B/sub/\tRépertoire " + tree.path("B/sub/") + " créé.",
        "B/sub/\tFichier sub/two copié dans B car il n'existait pas.",
        "\tMise à jour de B terminée. 1 échec(s), voir le journal.",
        "",
        "Fichiers copiés : 3",
        "Octets copiés : 17",
        "Échecs : 1",
        "Conflits : 0",
        "Versions remplacées : 0",
    };
    std::string keptText;
    for (const std::string& line : kept) {
        keptText += line + "\n";
    }
    EXPECT_EQ(tree.readFile(file), keptText);
    EXPECT_EQ(tree.readFile(older), olderText);
    EXPECT_EQ(tree.listing("journal"), (Lines{"2026-12-15T10-00-00.txt", "2026-12-16T04-30-12.txt"}));
}

TEST_F(JournalArchiveTest, RunsStartedInTheSameSecondGetNamesInTheirOrder)
{
    Lines files;
    Lines contents;
    for (const char* name : {"A/first", "A/second", "A/third"}) {
        // A new file each time gives each run a copy of its own to report, so its lines can't be
        // taken for another run's.
        tree.build({name});
        files.push_back(run());
        contents.push_back(shownLines());
    }
    files.push_back(run(runStart + 1));

    EXPECT_EQ(files, (Lines{"journal/2026-12-16T04-30-12.txt", "journal/2026-12-16T04-30-12_001.txt",
                            "journal/2026-12-16T04-30-12_002.txt", "journal/2026-12-16T04-30-13.txt"}));
    // Holds because '.' sorts before '_': the unnumbered name comes ahead of _001.
    EXPECT_TRUE(std::is_sorted(files.begin(), files.end()));
    // The fourth run, one second later, has no entry in contents: only its name is checked.
    for (std::size_t run = 0; run < contents.size(); ++run) {
        EXPECT_EQ(linesOf(tree.readFile(files[run])), contents[run]);
    }
}

TEST_F(JournalArchiveTest, KeepsTheLastHundredRunsAndLeavesOtherFilesAlone)
{
    Lines expected;
    for (int day = 1; day <= 120; ++day) {
        char name[64];
        // The names need only sort in the order of the days: day 59 gives 2026-02-30, which still
        // counts as a run's file.
        std::snprintf(name, sizeof name, "journal/2026-%02d-%02dT10-00-00%s.txt", 1 + day / 30, 1 + day % 30,
                      day % 2 == 0 ? "_001" : "");
        tree.writeFile(name, "old run");
        // Days 22 to 120 are 99 files, which the new run brings to 100; days 1 to 21 must go.
        if (day > 120 - 99) {
            expected.push_back(std::string(name).substr(8));
        }
    }
    // Each name misses the pattern by a little: no time, an added extension, a number of one digit
    // instead of three. The ones from 2020 would be the first removed if they were taken for runs.
    const Lines others{"2026-12-16.txt", "2020-01-01T00-00-00.txt.bak", "2020-01-01T00-00-00_1.txt", "notes.txt"};
    for (const std::string& name : others) {
        tree.writeFile("journal/" + name, "not ours");
    }
    // A folder with a run's exact name is neither removed nor counted among the hundred.
    tree.build({"journal/2020-01-01T00-00-00.txt/"});

    // A clock set back makes the new run's name the oldest: it is kept all the same.
    const std::string file = run(LocalTime(2025, 1, 1).seconds);

    EXPECT_EQ(file, "journal/2025-01-01T12-00-00.txt");
    expected.push_back("2025-01-01T12-00-00.txt");
    expected.insert(expected.end(), others.begin(), others.end());
    expected.push_back("2020-01-01T00-00-00.txt/");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(tree.listing("journal"), expected);
}

TEST_F(JournalArchiveTest, AFileThatCannotBeWrittenLeavesTheRunAsItIs)
{
    // "blocked" is a plain file, so no folder can be made beneath it and the system answers
    // ENOTDIR.
    tree.build({"A/one", "blocked"});

    const std::string file = run(runStart, "blocked/journal");

    EXPECT_EQ(file, "");
    // The archive's own complaint comes ahead of the first copy, and is no failure of the run: the
    // status below counts none.
    EXPECT_EQ(ui.journal, (Lines{"Journal de cette synchronisation non gardé : dossier " + tree.path("blocked") +
                                     " inaccessible (" + std::strerror(ENOTDIR) + ").",
                                 "Fichier one copié dans B car il n'existait pas."}));
    EXPECT_EQ(ui.statuses, Lines{"Mise à jour de B terminée."});
    EXPECT_TRUE(tree.exists("B/one"));
}

TEST_P(DefaultJournalFolder, FollowsTheXdgStateHome)
{
    // DefaultFolder() takes no argument, so both variables must be set before it is called. Only
    // an absolute XDG_STATE_HOME is used; unset, empty or relative, it gives way to .local/state
    // under HOME.
    const ScopedVariable stateHome("XDG_STATE_HOME", GetParam().stateHome);
    const ScopedVariable home("HOME", GetParam().home);

    EXPECT_EQ(JournalArchive::DefaultFolder(), GetParam().folder);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultJournalFolder,
    testing::Values(FolderCase{"StateHomeSet", "/state", "/home/u", "/state/dossaro/journal"},
                    FolderCase{"StateHomeUnset", nullptr, "/home/u", "/home/u/.local/state/dossaro/journal"},
                    FolderCase{"StateHomeEmpty", "", "/home/u", "/home/u/.local/state/dossaro/journal"},
                    FolderCase{"StateHomeRelativeIsIgnored", "state", "/home/u",
                               "/home/u/.local/state/dossaro/journal"}),
    [](const testing::TestParamInfo<FolderCase>& info) { return info.param.name; });
