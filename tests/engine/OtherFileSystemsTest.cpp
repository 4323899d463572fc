#include "tests/support/EngineFixture.h"
#include "tests/support/ScratchMount.h"
#include "tests/support/ShareMount.h"
#include "tests/support/TrashList.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>

namespace {

// B on a file system of its own: its replaced versions go to that file system's own trash.
struct FileSystemCase {
    const char* what;
    ScratchMount::Kind kind;
};

class TargetOnAnotherFileSystem : public EngineFixture, public testing::WithParamInterface<FileSystemCase> {};

TEST_P(TargetOnAnotherFileSystem, CopiesKeepsReplacedVersionsInItsTrashAndLeavesNothingElse)
{
    const ScratchMount mounted(GetParam().kind, tree.path("B/drive"), 4096);
    if (!mounted.mounted()) {
        GTEST_SKIP() << mounted.problem();
    }
    chosenB = tree.path("B/drive");
    tree.writeFile("B/drive/photos/old.jpg", "version 1");
    tree.setLastWrite("B/drive/photos/old.jpg", LocalTime(2020, 1, 1));
    tree.writeFile("A/photos/old.jpg", "version 2");
    tree.writeFile("A/photos/new.jpg", "new");
    tree.setLastWrite("A/photos/new.jpg", LocalTime(2022, 6, 1, 10, 0, 3));
    const std::string trash = "B/drive/.Trash-" + std::to_string(geteuid());

    engine.SyncFolders(UpdateBFromA, chosenA, chosenB);

    EXPECT_EQ(ui.journal, (Lines{"Fichier photos/new.jpg copié dans B car il n'existait pas.",
                                 "Fichier photos/old.jpg mis à jour dans B car était plus récent dans A."}));
    EXPECT_EQ(tree.readFile("B/drive/photos/old.jpg"), "version 2");
    EXPECT_EQ(tree.readFile("B/drive/photos/new.jpg"), "new");
    EXPECT_EQ(tree.readFile(trash + "/files/old.jpg"), "version 1");
    EXPECT_NE(tree.readFile(trash + "/info/old.jpg.trashinfo").find("\nPath=photos/old.jpg\n"), std::string::npos);
    EXPECT_FALSE(tree.exists("B/drive/.dossaro-staging"));
    engine.SyncFolders(UpdateBFromA, chosenA, chosenB);
    EXPECT_TRUE(ui.journal.empty()) << "the copies compare equal to their sources";
}

TEST_P(TargetOnAnotherFileSystem, KilledRunsCopiesBelowTheTargetAreRemovedByTheNextRun)
{
    // The kernel lists a mount point's spaces escaped.
    const ScratchMount mounted(GetParam().kind, tree.path("B/usb drive"), 4096);
    if (!mounted.mounted()) {
        GTEST_SKIP() << mounted.problem();
    }
    // Staged there by a run that was killed, for a source deleted since: nothing of this run goes there.
    tree.writeFile("B/usb drive/.dossaro-staging/" + EndedRunsStagedName(), "half");
    tree.writeFile("A/doc.txt", "doc");

    engine.SyncFolders(UpdateBFromA, chosenA, chosenB);

    EXPECT_EQ(ui.journal, Lines{"Fichier doc.txt copié dans B car il n'existait pas."});
    EXPECT_FALSE(tree.exists("B/usb drive/.dossaro-staging"));
}

INSTANTIATE_TEST_SUITE_P(Cases, TargetOnAnotherFileSystem,
                         testing::Values(FileSystemCase{"Tmpfs", ScratchMount::Kind::Tmpfs},
                                         FileSystemCase{"VfatWithoutHardLinks", ScratchMount::Kind::VfatImage},
                                         FileSystemCase{"ExfatFuseIgnoringALastWriteTimeAlone",
                                                        ScratchMount::Kind::ExfatFuseImage}),
                         [](const auto& info) { return std::string(info.param.what); });

// Each run replaces B's doc.txt with a newer one and keeps the version it replaces where trash-list shows it.
class KeptVersionPlace : public EngineFixture {
protected:
    void updateTwice()
    {
        for (int run = 2; run <= 3; ++run) {
            tree.writeFile("A/doc.txt", "version " + std::to_string(run));
            tree.setLastWrite("A/doc.txt", LocalTime(2020 + run, 1, 1));

            const RunOutcome outcome = engine.SyncFolders(UpdateBFromA, chosenA, chosenB);

            EXPECT_EQ(ui.journal, Lines{"Fichier doc.txt mis à jour dans B car était plus récent dans A."}) << run;
            EXPECT_EQ(outcome.failures, 0u);
        }
    }

    void expectListed(const Lines& originalPaths) const
    {
        const auto listed = TrashListed(dataHome, tree.path());
        if (!listed) {
            std::cout << "[  SKIPPED ] the trash-list check: " << TrashListMissing << "\n";
            return;
        }
        EXPECT_EQ(*listed, originalPaths);
    }
};

// B/bound shows a folder of the home trash's file system again: a hard link to the home trash would cross
// mounts.
TEST_F(KeptVersionPlace, TargetReachedThroughABindMountKeepsItsVersionsAtThatMountsTop)
{
    tree.writeFile("real/doc.txt", "version 1");
    tree.setLastWrite("real/doc.txt", LocalTime(2020, 1, 1));
    const ScratchMount bound(tree.path("real"), tree.path("B/bound"));
    if (!bound.mounted()) {
        GTEST_SKIP() << bound.problem();
    }
    chosenB = tree.path("B/bound");

    updateTwice();

    EXPECT_EQ(tree.readFile("B/bound/doc.txt"), "version 3");
    const std::string trash = "B/bound/.Trash-" + std::to_string(geteuid());
    EXPECT_EQ(tree.readFile(trash + "/files/doc.txt"), "version 1");
    EXPECT_EQ(tree.readFile(trash + "/files/doc.2.txt"), "version 2");
    expectListed({tree.path("B/bound/doc.txt"), tree.path("B/bound/doc.txt")});
}

// The link stands in B's folder, on B's own file system; what it points to is on the home trash's.
TEST_F(KeptVersionPlace, TargetNameThatIsALinkIsKeptAsTheLinkInTheTrashOfTheNamesMount)
{
    const ScratchMount drive(ScratchMount::Kind::Tmpfs, tree.path("B/drive"), 1024);
    if (!drive.mounted()) {
        GTEST_SKIP() << drive.problem();
    }
    chosenB = tree.path("B/drive");
    tree.writeFile("elsewhere/doc.txt", "linked");
    tree.setLastWrite("elsewhere/doc.txt", LocalTime(2020, 1, 1));
    ASSERT_EQ(symlink(tree.path("elsewhere/doc.txt").c_str(), tree.path("B/drive/doc.txt").c_str()), 0);

    updateTwice();

    EXPECT_EQ(tree.readFile("B/drive/doc.txt"), "version 3");
    EXPECT_EQ(tree.readFile("elsewhere/doc.txt"), "linked");
    const std::string trash = "B/drive/.Trash-" + std::to_string(geteuid());
    EXPECT_EQ(std::filesystem::read_symlink(tree.path(trash + "/files/doc.txt")), tree.path("elsewhere/doc.txt"));
    EXPECT_EQ(tree.readFile(trash + "/files/doc.2.txt"), "version 2");
    expectListed({tree.path("B/drive/doc.txt"), tree.path("B/drive/doc.txt")});
}

// B on a file system that keeps no time it is given: each copy would carry the moment it was made.
class LastWriteNotKept : public EngineFixture {
protected:
    // What B shows; written to straight, as a time given through B would be lost.
    const std::string backing = [this] {
        tree.build({"share/"});
        return tree.path("share");
    }();
    const ShareMount share{backing, chosenB, ShareMount::Times::Dropped};
};

TEST_F(LastWriteNotKept, CopyIsAFailureAndTheOldTargetStays)
{
    if (!share.mounted()) {
        GTEST_SKIP() << share.problem();
    }
    tree.writeFile("A/doc.txt", "new");
    tree.setLastWrite("A/doc.txt", LocalTime(2022, 6, 1));
    tree.writeFile("A/new.txt", "new");
    tree.setLastWrite("A/new.txt", LocalTime(2022, 6, 1));
    tree.writeFile("share/doc.txt", "old");
    tree.setLastWrite("share/doc.txt", LocalTime(2020, 1, 1));

    const RunOutcome outcome = engine.SyncFolders(UpdateBFromA, chosenA, chosenB);

    const std::string reason = "la date de dernière modification n'a pas pu être reportée.";
    EXPECT_EQ(ui.journal, (Lines{"Échec de la copie du fichier doc.txt dans B : " + reason,
                                 "Échec de la copie du fichier new.txt dans B : " + reason}));
    EXPECT_EQ(outcome.failures, 2u);
    EXPECT_EQ(tree.readFile("B/doc.txt"), "old");
    EXPECT_EQ(tree.lastWrite("B/doc.txt").seconds, LocalTime(2020, 1, 1).seconds);
    EXPECT_EQ(tree.listing("B"), Lines{"doc.txt"});
    EXPECT_FALSE(tree.exists("data/Trash"));
}

} // namespace
