/*
 * Runs the engine against targets that refuse part of the work, and checks that one cause gives
 * one journal line, not one per file. The first suite runs a second engine over a fault-injecting
 * wrapper around the fixture's file services, so the same tree serves to prepare and to check. The
 * second mounts a tiny file system as a target and fills it, and skips where no mount can be made.
 * Both compare the journal, the outcome and what is left on disk.
 */
#include "tests/engine/FaultyFileServices.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/ScratchMount.h"

namespace {

// A target folder that cannot be made or entered is one problem, whatever number of files goes below it.
struct UnreachableFolder {
    // Becomes the suffix of the test's name, so it must not contain spaces.
    const char* what;
    bool closed; // the folder stands but cannot be entered; otherwise a file stands in its place
    const char* line;
    const char* reason;
};

class UnreachableTargetFolder : public EngineFixture, public testing::WithParamInterface<UnreachableFolder> {
protected:
    // Declared before faultyEngine, which is built on it: members are initialised in order of
    // declaration.
    FaultyFileServices faulty{files};
    SyncEngine faultyEngine{ui, faulty};
};

TEST_P(UnreachableTargetFolder, GivesOneLineAndOneFailureAndTriesNothingBelowIt)
{
    // The three files below 2001 are the ones held back. Their expected total of 43 bytes is 12 +
    // 12 + 19, the lengths of their paths as written here. The file in 2002 shows that the run
    // goes on past the folder that failed.
    tree.build({"A/2001/a.jpg", "A/2001/b.jpg", "A/2001/deeper/c.jpg", "A/2002/d.jpg"});
    if (GetParam().closed) {
        tree.build({"B/2001/"});
        // The closed folder is given as its parent's id and its own name, so B must exist before
        // this line asks for its id.
        faulty.closedIn = faulty.openFolder(chosenB)->id;
        faulty.closedSubfolder = "2001";
    } else {
        tree.writeFile("B/2001", "a file, not a folder");
    }

    const RunOutcome outcome = faultyEngine.SyncFolders(UpdateBFromA, chosenA, chosenB);

    EXPECT_EQ(ui.journal, (Lines{GetParam().line + folderB("2001/") + " : " + GetParam().reason + ".",
                                 "Répertoire " + folderB("2002/") + " créé.",
                                 "Fichier 2002/d.jpg copié dans B car il n'existait pas.",
                                 "3 fichiers (43 octets) n'ont pas été copiés : leur dossier sur B n'a pu être ni "
                                 "ouvert ni créé."}));
    EXPECT_EQ(outcome.failures, 1u);
    EXPECT_EQ(ui.statuses, Lines{"Mise à jour de B terminée. 1 échec(s), voir le journal."});
    if (!GetParam().closed) {
        EXPECT_EQ(tree.readFile("B/2001"), "a file, not a folder");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreachableTargetFolder,
    testing::Values(UnreachableFolder{"Closed", true, "Échec de l'ouverture du répertoire ", "Permission denied"},
                    UnreachableFolder{"FileInItsPlace", false, "Échec de la création du répertoire ", "File exists"}),
    [](const auto& info) { return std::string(info.param.what); });

// B is a small drive of its own; 40 kB files, of which one fits.
class FullDrive : public EngineFixture {
protected:
    FullDrive() { tree.build({"small/"}); }

    void fillA(const std::vector<std::string>& names)
    {
        for (const std::string& name : names) {
            tree.writeFile("A/" + name, std::string(40'000, 'x'));
        }
    }

    // Must stay above drive, whose initialiser reads it.
    const std::string mountPoint = tree.path("small");
    ScratchMount drive{ScratchMount::Kind::Tmpfs, mountPoint, 64};
};

TEST_F(FullDrive, StopsThePassWithOneLineAndLeavesNoEmptyFolderItMade)
{
    if (!drive.mounted()) {
        GTEST_SKIP() << drive.problem();
    }
    // One file of 40 kB goes in and the other three make the 120 ko of the line. The folders two/
    // and two/three/ may have been made for files that never arrived, so the final listing must
    // not show them.
    fillA({"one/a.bin", "two/b.bin", "two/three/c.bin", "two/three/d.bin"});
    chosenB = mountPoint;

    const RunOutcome outcome = engine.SyncFolders(UpdateBFromA, chosenA, chosenB);

    ASSERT_FALSE(ui.journal.empty());
    EXPECT_EQ(ui.journal.back(), "Plus de place sur B : 3 fichiers (120 ko) n'ont pas été copiés.");
    EXPECT_EQ(std::count_if(ui.journal.begin(), ui.journal.end(),
                            [](const std::string& line) { return line.starts_with("Échec"); }),
              0);
    EXPECT_TRUE(outcome.interrupted);
    EXPECT_EQ(ui.statuses,
              Lines{"Mise à jour de B interrompue : plus de place sur B, 3 fichiers (120 ko) non copiés."});
    EXPECT_EQ(tree.listing("small"), (Lines{"one/", "one/a.bin"}));
}

TEST_F(FullDrive, SynchroniseStillCopiesTheOtherWayOntoAnotherDrive)
{
    if (!drive.mounted()) {
        GTEST_SKIP() << drive.problem();
    }
    fillA({"a.bin", "b.bin"});
    tree.writeFile("small/only-in-b.txt", "b");
    chosenB = mountPoint;

    const RunOutcome outcome = engine.SyncFolders(SynchroniseBoth, chosenA, chosenB);

    // The run counts as interrupted although its second pass went through: only the writing onto B
    // stopped.
    EXPECT_TRUE(outcome.interrupted);
    EXPECT_EQ(tree.readFile("A/only-in-b.txt"), "b");
    EXPECT_EQ(std::count(ui.journal.begin(), ui.journal.end(),
                         "Plus de place sur B : 1 fichiers (40 ko) n'ont pas été copiés."),
              1);
}

TEST_F(FullDrive, SynchroniseWritesNoMoreOntoTheDriveFoundFull)
{
    if (!drive.mounted()) {
        GTEST_SKIP() << drive.problem();
    }
    // Both sides stand on the one small drive, already holding 60 kB. The pass towards B finds it
    // full, so b.bin is not tried towards A and adds no line of its own.
    tree.build({"small/A/", "small/B/"});
    tree.writeFile("small/A/a.bin", std::string(40'000, 'x'));
    tree.writeFile("small/B/b.bin", std::string(20'000, 'y'));
    chosenA = tree.path("small/A");
    chosenB = tree.path("small/B");

    const RunOutcome outcome = engine.SyncFolders(SynchroniseBoth, chosenA, chosenB);

    EXPECT_TRUE(outcome.interrupted);
    EXPECT_EQ(ui.journal, Lines{"Plus de place sur B : 1 fichiers (40 ko) n'ont pas été copiés."});
    EXPECT_EQ(tree.listing("small/A"), Lines{"a.bin"});
}

} // namespace
