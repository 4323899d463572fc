/*
 * Runs a journal archive and a folder rename against real files in a temporary tree. The archive
 * gets a recording interface and a fixed clock, so the name and text of a run's file are known
 * beforehand. Its calls go in the order of a run: clearJournal, runStarted, the lines and
 * statuses, then runEnded.
 */
#include "platform/FolderRename.h"
#include "platform/JournalArchive.h"
#include "platform/ThisComputer.h"
#include "tests/support/RecordingUserInterface.h"
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

#include <cstdio>

// Written straight through the archive, without a run of the engine, so that every system runs them. The
// names are outside any Western code page ("Ω"), where a path read through one would go astray.

namespace {

// The archives below take this as their clock, hence the file name "2026-12-16T04-30-12.txt" and
// the header "2026-12-16 04:30:12".
const std::time_t runStart = LocalTime(2026, 12, 16, 4, 30, 12).seconds;

#ifdef _WIN32
constexpr char separator = '\\';
#else
constexpr char separator = '/';
#endif

} // namespace

TEST(KeptJournalFile, HoldsTheLinesByteForByteInFoldersItMakes)
{
    TempTree tree;
    const std::string folder = tree.path("état Ω/journal");
    RecordingUserInterface front;
    JournalArchive archive(front, folder, [] { return runStart; });

    // Ends with the separator, as the expected heading "B", separator, `below` requires.
    const std::string below = std::string("été Ω") + separator;
    const std::string versions = tree.path("B Ω") + separator + ".dossaro-versions";
    archive.clearJournal();
    archive.runStarted(UpdateBFromA, tree.path("A Ω"), tree.path("B Ω"));
    archive.JournalAdd(
        {"Fichier " + below + "résumé Ω.txt mis à jour dans B car était plus récent dans A.", below, 'B'});
    archive.ShowStatus("Mise à jour de B terminée.");
    RunOutcome outcome;
    outcome.started = true;
    outcome.passes.push_back({.sourceLetter = 'A', .targetLetter = 'B', .newerFiles = 1, .bytes = 12});
    outcome.versionsFolders.push_back(versions);
    archive.runEnded(outcome);

    EXPECT_EQ(archive.runFile(), folder + separator + "2026-12-16T04-30-12.txt");
    EXPECT_EQ(tree.readFile("état Ω/journal/2026-12-16T04-30-12.txt"),
              "Début : 2026-12-16 04:30:12\nMode : mise à jour de B d'après A\nA : " + tree.path("A Ω") +
                  "\nB : " + tree.path("B Ω") + "\nUtilisateur : " + UserName() + "\n\nB" + separator + below +
                  "\tFichier " + below +
                  "résumé Ω.txt mis à jour dans B car était plus récent dans A.\n"
                  "\tMise à jour de B terminée.\n\nFichiers copiés : 1\nOctets copiés : 12\nÉchecs : 0\n"
                  "Conflits : 0\nVersions remplacées : 1\nVersions gardées dans : " +
                  versions + "\n")
        << "lines end in LF, texts stay UTF-8, folders take the system's separator";
    // The status goes to the wrapped interface as well as into the file, and once.
    EXPECT_EQ(front.statuses, std::vector<std::string>{"Mise à jour de B terminée."});
}

TEST(KeptJournalFile, PrunesOldRunsInAFolderOfAnyName)
{
    TempTree tree;
    for (std::size_t day = 1; day <= JournalArchive::keptRuns; ++day) {
        char name[64];
        // Gives distinct names in rising order: day 1 is 01-02, day 27 is 01-28, day 28 is 02-01.
        // Up to 322 (12-15) they all sort before the run's own file, which the last check expects
        // at the end.
        std::snprintf(name, sizeof name, "Ω/2026-%02zu-%02zuT10-00-00.txt", 1 + day / 28, 1 + day % 28);
        tree.writeFile(name, "old run");
    }
    RecordingUserInterface front;
    JournalArchive archive(front, tree.path("Ω"), [] { return runStart; });

    // The folder already holds as many runs as are kept, so this new file pushes out one,
    // 2026-01-02.
    archive.clearJournal();

    const std::vector<std::string> kept = tree.listing("Ω");
    EXPECT_EQ(kept.size(), JournalArchive::keptRuns);
    EXPECT_EQ(kept.front(), "2026-01-03T10-00-00.txt") << "the oldest run goes";
    EXPECT_EQ(kept.back(), "2026-12-16T04-30-12.txt");
}

TEST(FolderRename, NeverReplacesWhatStandsThere)
{
    TempTree tree;
    // Each file built here holds its own path as text, so "Ωld/file" read under the new name shows
    // that the folder itself moved.
    tree.build({"Ωld/file", "taken/other"});

    EXPECT_EQ(RenameFolder(tree.path("Ωld"), tree.path("taken")), std::errc::file_exists);
    EXPECT_EQ(tree.readFile("Ωld/file"), "Ωld/file");
    EXPECT_EQ(tree.readFile("taken/other"), "taken/other");

    // False is the empty error code, which means success.
    EXPECT_FALSE(RenameFolder(tree.path("Ωld"), tree.path("nëw Ω")));
    EXPECT_EQ(tree.readFile("nëw Ω/file"), "Ωld/file");
    EXPECT_FALSE(tree.exists("Ωld"));
}
