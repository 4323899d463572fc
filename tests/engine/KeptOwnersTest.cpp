#include "tests/support/AsUnprivilegedUser.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/ScratchMount.h"
#include "tests/support/TrashList.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace {

// Not the user's own group: a copy takes its source's as it is.
constexpr gid_t otherGroup = 12345;

struct stat StatusOf(const std::string& path)
{
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status;
}

// Root copies into the user nobody's B, on a file system of its own, from nobody's A.
class KeptOwners : public EngineFixture {
protected:
    void SetUp() override
    {
        if (geteuid() != 0) {
            GTEST_SKIP() << "only root gives files to other users";
        }
        drive.emplace(ScratchMount::Kind::Tmpfs, tree.path("mnt"), 4096);
        if (!drive->mounted()) {
            GTEST_SKIP() << drive->problem();
        }
        // Let nobody reach both sides.
        ASSERT_EQ(chmod(tree.path().c_str(), 0755), 0);
        tree.build({"mnt/B/"});
        give("mnt/B", nobody, nobody);
        chosenB = tree.path("mnt/B");
        tree.writeFile("A/docs/report.txt", "version 1");
        tree.setLastWrite("A/docs/report.txt", LocalTime(2020, 1, 1));
        tree.writeFile("A/tool", "set-user-ID in A");
        give("A/docs", nobody, otherGroup);
        give("A/docs/report.txt", nobody, otherGroup);
        give("A/tool", nobody, nobody);
        ASSERT_EQ(chmod(tree.path("A/tool").c_str(), 06755), 0);
    }

    void give(const std::string& relative, uid_t uid, gid_t gid) const
    {
        ASSERT_EQ(lchown(tree.path(relative).c_str(), uid, gid), 0) << relative;
    }

    void expectOwner(const std::string& relative, uid_t uid, gid_t gid) const
    {
        const struct stat status = StatusOf(tree.path(relative));
        EXPECT_EQ(status.st_uid, uid) << relative;
        EXPECT_EQ(status.st_gid, gid) << relative;
    }

    // A newer report.txt in A.
    void writeVersion(int version)
    {
        tree.writeFile("A/docs/report.txt", "version " + std::to_string(version));
        tree.setLastWrite("A/docs/report.txt", LocalTime(2020 + version, 1, 1));
    }

    std::optional<ScratchMount> drive;
};

TEST_F(KeptOwners, CopiesAndFoldersAreTheSourcesOwnersSoTheUsersOwnRunCanReplaceThem)
{
    const RunOutcome outcome = engine.SyncFolders(UpdateBFromA, chosenA, chosenB);

    EXPECT_EQ(outcome.failures, 0u) << testing::PrintToString(ui.journal);
    expectOwner("mnt/B/docs", nobody, otherGroup);
    expectOwner("mnt/B/docs/report.txt", nobody, otherGroup);
    expectOwner("mnt/B/tool", nobody, nobody);
    EXPECT_EQ(StatusOf(tree.path("mnt/B/tool")).st_mode & 07777, 0755u);

    writeVersion(2);
    // The user's own trash is on B's file system, where the user may make it.
    tree.build({"mnt/data/"});
    give("mnt/data", nobody, nobody);
    AsUnprivilegedUser([&] {
        const ScopedVariable usersData("XDG_DATA_HOME", tree.path("mnt/data").c_str());
        RecordingUserInterface usersUi;
        LinuxFileServices usersFiles;
        SyncEngine usersEngine{usersUi, usersFiles};
        const RunOutcome users = usersEngine.SyncFolders(UpdateBFromA, chosenA, chosenB);
        EXPECT_EQ(usersUi.journal, Lines{"Fichier docs/report.txt mis à jour dans B car était plus récent dans A."});
        EXPECT_EQ(users.failures, 0u);
    });
    EXPECT_EQ(tree.readFile("mnt/B/docs/report.txt"), "version 2");
    EXPECT_EQ(tree.readFile("mnt/data/Trash/files/report.txt"), "version 1");
}

// A target that does not exist yet, named as the windows and the companion name it (a "/" at the end), is
// made as its source's, so that the user's own next run can stage copies in it.
TEST_F(KeptOwners, MissingTargetTopIsMadeAsItsSources)
{
    give("A", nobody, otherGroup);

    const RunOutcome outcome = engine.SyncFolders(UpdateBFromA, chosenA, tree.path("mnt/new") + "/");

    EXPECT_EQ(outcome.failures, 0u) << testing::PrintToString(ui.journal);
    expectOwner("mnt/new", nobody, otherGroup);
    EXPECT_EQ(StatusOf(tree.path("mnt/new")).st_mode & 07777, 0755u);
}

// The user nobody has no home: root keeps the version it replaces in nobody's trash at the top of B's file
// system, nobody's own, where nobody's trash-list finds it; also on a backup drive whose top only root may
// enter, where the replacement must still be made.
class KeptOwnersTrashAtTop : public KeptOwners, public testing::WithParamInterface<mode_t> {};

TEST_P(KeptOwnersTrashAtTop, ReplacedVersionGoesToItsOwnersTrash)
{
    const mode_t top = GetParam();
    ASSERT_EQ(chmod(tree.path("mnt").c_str(), top), 0);
    engine.SyncFolders(UpdateBFromA, chosenA, chosenB);
    writeVersion(2);

    const RunOutcome outcome = engine.SyncFolders(UpdateBFromA, chosenA, chosenB);

    EXPECT_EQ(ui.journal, Lines{"Fichier docs/report.txt mis à jour dans B car était plus récent dans A."});
    EXPECT_EQ(outcome.failures, 0u);
    const std::string trash = "mnt/.Trash-" + std::to_string(nobody);
    EXPECT_EQ(tree.readFile(trash + "/files/report.txt"), "version 1");
    expectOwner(trash, nobody, nobody);
    expectOwner(trash + "/files/report.txt", nobody, otherGroup);
    expectOwner(trash + "/info/report.txt.trashinfo", nobody, nobody);
    EXPECT_FALSE(tree.exists("mnt/.Trash-0"));
    EXPECT_FALSE(tree.exists("data/Trash"));
    // Where she may not enter, she cannot list it either.
    const auto listed = TrashListed(tree.path("nobody-data"), tree.path(), nobody);
    if ((top & S_IXOTH) != 0) {
        if (!listed) {
            GTEST_SKIP() << TrashListMissing;
        }
        EXPECT_EQ(*listed, Lines{tree.path("mnt/B/docs/report.txt")});
    }
}

INSTANTIATE_TEST_SUITE_P(Tops, KeptOwnersTrashAtTop, testing::Values(0755, 0700),
                         [](const auto& info) { return info.param == 0700 ? "RootsAlone" : "OpenToAll"; });

// FAT keeps no owners: nothing is tried, nothing said.
TEST_F(KeptOwners, TargetWithoutOwnersTakesTheCopiesAsItIs)
{
    const ScratchMount fat(ScratchMount::Kind::VfatImage, tree.path("fat"), 1024);
    if (!fat.mounted()) {
        GTEST_SKIP() << fat.problem();
    }
    chosenB = tree.path("fat");

    const RunOutcome outcome = engine.SyncFolders(UpdateBFromA, chosenA, chosenB);

    EXPECT_EQ(ui.journal,
              (Lines{"Fichier tool copié dans B car il n'existait pas.", "Répertoire " + chosenB + "/docs/ créé.",
                     "Fichier docs/report.txt copié dans B car il n'existait pas."}));
    EXPECT_EQ(outcome.failures, 0u);
    EXPECT_EQ(tree.readFile("fat/docs/report.txt"), "version 1");
}

} // namespace
