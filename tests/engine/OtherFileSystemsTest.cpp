#include "EngineFixture.h"
#include "ScratchMount.h"

#include <unistd.h>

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
    ui.folderB = tree.path("B/drive");
    tree.writeFile("B/drive/photos/old.jpg", "version 1");
    tree.setLastWrite("B/drive/photos/old.jpg", LocalTime(2020, 1, 1));
    tree.writeFile("A/photos/old.jpg", "version 2");
    tree.writeFile("A/photos/new.jpg", "new");
    tree.setLastWrite("A/photos/new.jpg", LocalTime(2022, 6, 1, 10, 0, 3));
    const std::string trash = "B/drive/.Trash-" + std::to_string(geteuid());

    engine.SyncFolders(UpdateBFromA);

    EXPECT_EQ(ui.journal, (Lines{"Fichier new.jpg copié dans B car il n'existait pas.",
                                 "Fichier old.jpg mis à jour dans B car était plus récent dans A."}));
    EXPECT_EQ(tree.readFile("B/drive/photos/old.jpg"), "version 2");
    EXPECT_EQ(tree.readFile("B/drive/photos/new.jpg"), "new");
    EXPECT_EQ(tree.readFile(trash + "/files/old.jpg"), "version 1");
    EXPECT_NE(tree.readFile(trash + "/info/old.jpg.trashinfo").find("\nPath=photos/old.jpg\n"), std::string::npos);
    EXPECT_FALSE(tree.exists("B/drive/.dossaro-staging"));
    engine.SyncFolders(UpdateBFromA);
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

    engine.SyncFolders(UpdateBFromA);

    EXPECT_EQ(ui.journal, Lines{"Fichier doc.txt copié dans B car il n'existait pas."});
    EXPECT_FALSE(tree.exists("B/usb drive/.dossaro-staging"));
}

INSTANTIATE_TEST_SUITE_P(Cases, TargetOnAnotherFileSystem,
                         testing::Values(FileSystemCase{"Tmpfs", ScratchMount::Kind::Tmpfs},
                                         FileSystemCase{"VfatWithoutHardLinks", ScratchMount::Kind::VfatImage}),
                         [](const auto& info) { return std::string(info.param.what); });

} // namespace
