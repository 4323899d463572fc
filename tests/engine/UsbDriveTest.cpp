#include "tests/support/EngineFixture.h"
#include "tests/support/MemoryPairStore.h"
#include "tests/support/ScratchMount.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include <unistd.h>

namespace {

// B on a real USB drive's file system, mounted from an image through its FUSE driver, as a desktop mounts one.
class UsbDrive : public EngineFixture {
protected:
    UsbDrive() { engine.setPairStore(&store, true); }

    Lines run(SyncMode mode)
    {
        ui.journal.clear();
        outcome = engine.SyncFolders(mode, chosenA, chosenB);
        return ui.journal;
    }

    MemoryPairStore store;
    RunOutcome outcome;
};

// exFAT ignores case and refuses some characters: both are said on every run, and nothing else is touched.
TEST_F(UsbDrive, ExfatCaseTwinsAndImpossibleNamesAreSaidOnEveryRun)
{
    const ScratchMount drive(ScratchMount::Kind::ExfatFuseImage, tree.path("B"), 8192);
    if (!drive.mounted()) {
        GTEST_SKIP() << drive.problem();
    }
    tree.writeFile("A/Notes.txt", "upper");
    tree.writeFile("A/notes.txt", "lower");
    tree.writeFile("A/12:30.txt", "meeting");
    const Lines expected{
        "Échec de la copie du fichier 12:30.txt dans B : nom impossible sur B (caractère « : »).",
        "Échec de la copie du fichier notes.txt dans B : un autre fichier porte déjà ce nom à la casse près."};

    Lines first = run(UpdateBFromA);
    first.erase(std::remove(first.begin(), first.end(), "Fichier Notes.txt copié dans B car il n'existait pas."),
                first.end());
    EXPECT_EQ(first, expected);
    tree.writeFile("A/notes.txt", "lower, edited");
    EXPECT_EQ(run(UpdateBFromA), expected);
    EXPECT_EQ(outcome.failures, 2u);
    EXPECT_EQ(tree.readFile("B/Notes.txt"), "upper");
}

// A FAT drive keeps local time: read in a zone an hour off, every file on it seems an hour older or newer.
TEST_F(UsbDrive, FatHourShiftCopiesNothingButARealEditAnHourLaterIsCopied)
{
    const std::string image = tree.path("fat32.img");
    std::optional<ScratchMount> drive;
    const auto mount = [&](const char* zone) {
        drive.reset();
        drive.emplace(ScratchMount::Kind::FusefatImage, tree.path("B"), 40 * 1024, ScratchMount::Options{image, zone});
        return drive->mounted();
    };
    if (!mount("UTC0")) {
        GTEST_SKIP() << drive->problem();
    }
    std::vector<std::string> names;
    for (int file = 0; file < 12; ++file) {
        names.push_back("photo" + std::to_string(file) + ".jpg");
        tree.writeFile("A/" + names.back(), "bytes of " + names.back());
        tree.setLastWrite("A/" + names.back(), LocalTime(2026, 3, 1, 10, 0, 2 * file));
    }
    run(SynchroniseBoth);
    ASSERT_EQ(outcome.failures, 0u) << testing::PrintToString(ui.journal);
    ASSERT_EQ(run(SynchroniseBoth), Lines{}) << "copies compare equal to their sources";

    // Edited exactly an hour after its copy, keeping its size: a real change, copied.
    const FileTime edited{tree.lastWrite("A/photo3.jpg").seconds + 3600, 0};
    tree.writeFile("A/photo3.jpg", "BYTES of photo3.jpg");
    tree.setLastWrite("A/photo3.jpg", edited);
    EXPECT_EQ(run(UpdateBFromA), Lines{"Fichier photo3.jpg mis à jour dans B car était plus récent dans A."});
    EXPECT_EQ(tree.readFile("B/photo3.jpg"), "BYTES of photo3.jpg");

    // The same drive read where the clocks are an hour ahead: every time on it moves by an hour.
    ASSERT_TRUE(mount("UTC-1")) << drive->problem();
    ASSERT_EQ(std::abs(tree.lastWrite("B/photo0.jpg").seconds - tree.lastWrite("A/photo0.jpg").seconds), 3600);

    EXPECT_EQ(run(SynchroniseBoth), Lines{});
    EXPECT_FALSE(outcome.clockShifted);
    EXPECT_EQ(tree.readFile("A/photo3.jpg"), "BYTES of photo3.jpg");
}

// The user is told where to look: B's versions in the trash at its drive's top, A's in the home trash.
TEST_F(UsbDrive, OutcomeNamesTheTrashesThatReceivedTheReplacedVersions)
{
    const ScratchMount drive(ScratchMount::Kind::Tmpfs, tree.path("B"), 1024);
    if (!drive.mounted()) {
        GTEST_SKIP() << drive.problem();
    }
    for (const char* older : {"B/toB.txt", "A/toA.txt"}) {
        tree.writeFile(older, "old version");
        tree.setLastWrite(older, LocalTime(2020, 1, 1));
    }
    tree.writeFile("A/toB.txt", "new version");
    tree.writeFile("B/toA.txt", "new version");

    run(SynchroniseBoth);

    ASSERT_EQ(outcome.replacements(), 2u) << testing::PrintToString(ui.journal);
    const auto real = [this](const std::string& relative) {
        return std::filesystem::canonical(tree.path(relative)).string();
    };
    EXPECT_EQ(outcome.trashes, (std::vector<TrashUsed>{{TrashUsed::Drive::Fixed, "B",
                                                        real("B/.Trash-" + std::to_string(geteuid())) + "/files"},
                                                       {TrashUsed::Drive::Home, "", real("data/Trash/files")}}));
}

// A drive not plugged in leaves its empty mount point: a run that knew files there refuses to fill it.
TEST_F(UsbDrive, EmptyMountPointOfADriveThatHeldFilesIsRefused)
{
    tree.build({"A/a.txt", "A/b.txt", "B/"});
    {
        const ScratchMount drive(ScratchMount::Kind::ExfatFuseImage, tree.path("B"), 8192);
        if (!drive.mounted()) {
            GTEST_SKIP() << drive.problem();
        }
        run(UpdateBFromA);
        ASSERT_EQ(outcome.failures, 0u);
    }

    run(UpdateBFromA);

    EXPECT_FALSE(outcome.started);
    EXPECT_EQ(outcome.emptiedFolder, 'B');
    EXPECT_EQ(tree.listing("B"), Lines{});
}

} // namespace
