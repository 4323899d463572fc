#include "tests/support/AsUnprivilegedUser.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/ScratchMount.h"
#include "tests/support/UserFuseMount.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>
#include <tuple>

namespace {

// Anyone but root and the user running the tests.
constexpr uid_t otherUser = 1234;

const FileTime old = LocalTime(2020, 1, 1);

// A link at `relative` in the tree leading to `target`, owned by `owner`.
void makeLink(const TempTree& tree, const std::string& relative, const std::string& target, uid_t owner)
{
    ASSERT_EQ(symlink(target.c_str(), tree.path(relative).c_str()), 0);
    ASSERT_EQ(lchown(tree.path(relative).c_str(), owner, owner), 0);
}

class LinkTrust : public EngineFixture {
protected:
    void SetUp() override
    {
        if (geteuid() != 0) {
            GTEST_SKIP() << "links of another user can only be made by root";
        }
        // What no user may reach through a link of theirs: root's files outside the chosen folders.
        tree.writeFile("outside/secret.txt", "root only");
        tree.setLastWrite("outside/secret.txt", old);
    }

    std::string linkLine(const std::string& path) const
    {
        return "Lien symbolique non suivi : " + tree.path(path) +
               " (un autre utilisateur a pu le placer ou choisir où il mène).";
    }
};

// A link that may not be followed is not, on either side, whether it leads to a folder or a file: one line,
// one failure, and nothing read or written through it. Another user's link anywhere, and root's own link
// in a folder of another user's (hard-linked or moved there by her), are both hers to point.
struct UntrustedLinkCase {
    const char* what;
    const char* link;      // in the tree
    const char* target;    // in the tree
    const char* absentInB; // what must not have been copied into B, if anything
};

struct Placement {
    const char* what;
    uid_t linkOwner;
    uid_t holderOwner; // of the folder that holds the link
};

class UntrustedLink : public LinkTrust, public testing::WithParamInterface<std::tuple<UntrustedLinkCase, Placement>> {};

TEST_P(UntrustedLink, IsNotFollowedAndSaysSoOnce)
{
    const auto& [link, placement] = GetParam();
    tree.writeFile("A/sub/new.txt", "new");
    tree.writeFile("A/sub/other.txt", "other");
    tree.writeFile("A/secret.txt", "the user's text");
    makeLink(tree, link.link, tree.path(link.target), placement.linkOwner);
    const std::string holder = tree.path(link.link).substr(0, tree.path(link.link).rfind('/'));
    ASSERT_EQ(chown(holder.c_str(), placement.holderOwner, placement.holderOwner), 0);

    const RunOutcome outcome = engine.SyncFolders(SynchroniseBoth, chosenA, chosenB);

    EXPECT_EQ(std::count(ui.journal.begin(), ui.journal.end(), linkLine(link.link)), 1)
        << testing::PrintToString(ui.journal);
    EXPECT_EQ(outcome.failures, 1u);
    EXPECT_EQ(tree.listing("outside"), (Lines{"secret.txt"}));
    EXPECT_EQ(tree.readFile("outside/secret.txt"), "root only");
    if (*link.absentInB != '\0') {
        EXPECT_FALSE(tree.exists(link.absentInB));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UntrustedLink,
    testing::Combine(testing::Values(UntrustedLinkCase{"SourceFolder", "A/steal", "outside", "B/steal"},
                                     UntrustedLinkCase{"SourceFile", "A/stolen.txt", "outside/secret.txt",
                                                       "B/stolen.txt"},
                                     UntrustedLinkCase{"TargetFolder", "B/sub", "outside", ""},
                                     UntrustedLinkCase{"TargetFile", "B/secret.txt", "outside/secret.txt", ""}),
                     testing::Values(Placement{"OfAnotherUser", otherUser, 0},
                                     Placement{"RootsInAFolderOfAnotherUser", 0, otherUser})),
    [](const auto& info) { return std::string(std::get<0>(info.param).what) + std::get<1>(info.param).what; });

// fs.protected_hardlinks set for one test, and put back as it was.
class ProtectedHardLinks {
public:
    explicit ProtectedHardLinks(const char* value)
    {
        std::ifstream(setting) >> before;
        written = !before.empty() && static_cast<bool>(std::ofstream(setting) << value << '\n');
    }
    ~ProtectedHardLinks()
    {
        if (written) {
            std::ofstream(setting) << before << '\n';
        }
    }
    bool set() const { return written; }

private:
    static constexpr const char* setting = "/proc/sys/fs/protected_hardlinks";
    std::string before;
    bool written = false;
};

// What a user can do herself to put a root link of the machine where root's run meets it, in her B.
struct UsersStepCase {
    const char* what;
    const char* link; // where it ends up, in the tree
    bool byHardLink;  // which the kernel allows only with fs.protected_hardlinks off
    void (*place)(const TempTree& tree);
};

class RootLinkPlacedByAUser : public LinkTrust, public testing::WithParamInterface<UsersStepCase> {};

TEST_P(RootLinkPlacedByAUser, IsNotFollowed)
{
    const ProtectedHardLinks unprotected("0");
    if (GetParam().byHardLink && !unprotected.set()) {
        GTEST_SKIP() << "fs.protected_hardlinks cannot be changed here";
    }
    tree.writeFile(std::string("A/") + (GetParam().link + 2) + "/new.txt", "from A");
    tree.build({"roots/", "B/a/b/"});
    // The user's own backup folder, and a path to it she may walk.
    ASSERT_EQ(chmod(tree.path("").c_str(), 0755), 0);
    for (const char* folder : {"B", "B/a", "B/a/b"}) {
        ASSERT_EQ(chown(tree.path(folder).c_str(), nobody, nobody), 0);
    }
    ASSERT_EQ(symlink(tree.path("outside").c_str(), tree.path("roots/run").c_str()), 0);
    // Inside her folder where root made it; one level up, it leads out.
    ASSERT_EQ(symlink("../../outside", tree.path("B/a/b/up").c_str()), 0);
    AsUnprivilegedUser([&] { GetParam().place(tree); });

    const RunOutcome outcome = engine.SyncFolders(UpdateBFromA, chosenA, chosenB);

    EXPECT_EQ(std::count(ui.journal.begin(), ui.journal.end(), linkLine(GetParam().link)), 1)
        << testing::PrintToString(ui.journal);
    EXPECT_EQ(outcome.failures, 1u);
    EXPECT_EQ(tree.listing("outside"), (Lines{"secret.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, RootLinkPlacedByAUser,
                         testing::Values(UsersStepCase{"HardLinkedIntoHerFolder", "B/run", true,
                                                       [](const TempTree& tree) {
                                                           // The link itself, not what it leads to.
                                                           EXPECT_EQ(linkat(AT_FDCWD, tree.path("roots/run").c_str(),
                                                                            AT_FDCWD, tree.path("B/run").c_str(), 0),
                                                                     0);
                                                       }},
                                         UsersStepCase{"MovedUpWithinHerFolder", "B/a/up", false,
                                                       [](const TempTree& tree) {
                                                           EXPECT_EQ(rename(tree.path("B/a/b/up").c_str(),
                                                                            tree.path("B/a/up").c_str()),
                                                                     0);
                                                       }}),
                         [](const auto& info) { return std::string(info.param.what); });

// A chosen folder whose path goes through a link that may not be followed: the run does nothing.
class ChosenThroughAnotherUsersLink : public LinkTrust, public testing::WithParamInterface<char> {};

TEST_P(ChosenThroughAnotherUsersLink, RefusesTheRun)
{
    tree.writeFile("A/new.txt", "new");
    makeLink(tree, "link", tree.path("outside"), otherUser);
    const std::string chosen = tree.path("link");

    const RunOutcome outcome =
        engine.SyncFolders(SynchroniseBoth, GetParam() == 'A' ? chosen : chosenA, GetParam() == 'B' ? chosen : chosenB);

    EXPECT_EQ(outcome.refusal, linkLine("link"));
    EXPECT_EQ(tree.listing("outside"), (Lines{"secret.txt"}));
    EXPECT_TRUE(tree.listing("B").empty());
}

INSTANTIATE_TEST_SUITE_P(Sides, ChosenThroughAnotherUsersLink, testing::Values('A', 'B'),
                         [](const auto& info) { return std::string(1, info.param); });

// Root with a user's environment (sudo -E): her data folder leads through her link into a folder of root's on
// the same drive. Root keeps no version through her folders: the file is not replaced, and the run says so.
TEST_F(LinkTrust, RootsOwnTrashIsNotReachedThroughAUsersFolders)
{
    const ScratchMount drive(ScratchMount::Kind::Tmpfs, tree.path("mnt"), 1024);
    if (!drive.mounted()) {
        GTEST_SKIP() << drive.problem();
    }
    tree.build({"mnt/B/", "mnt/alice/", "mnt/rootonly/"});
    ASSERT_EQ(chmod(tree.path("mnt/rootonly").c_str(), 0700), 0);
    makeLink(tree, "mnt/alice/share", tree.path("mnt/rootonly"), otherUser);
    ASSERT_EQ(chown(tree.path("mnt/alice").c_str(), otherUser, otherUser), 0);
    const ScopedVariable herData("XDG_DATA_HOME", tree.path("mnt/alice/share").c_str());
    tree.writeFile("mnt/B/doc.txt", "root's old text");
    tree.setLastWrite("mnt/B/doc.txt", old);
    tree.writeFile("A/doc.txt", "new text");
    chosenB = tree.path("mnt/B");

    const RunOutcome outcome = engine.SyncFolders(UpdateBFromA, chosenA, chosenB);

    ExpectVersionNotKept(ui.journal, "doc.txt");
    EXPECT_EQ(outcome.failures, 1u);
    EXPECT_EQ(tree.readFile("mnt/B/doc.txt"), "root's old text");
    EXPECT_TRUE(tree.listing("mnt/rootonly").empty());
    EXPECT_FALSE(tree.exists("mnt/.Trash-0"));
}

// A user's FUSE program says every link is root's, in a folder of root's: root's run believes none of it.
TEST_F(LinkTrust, LinkOnAUsersFuseMountIsNotFollowedWhateverOwnerItClaims)
{
    tree.build({"shown/"});
    ASSERT_EQ(symlink(tree.path("outside").c_str(), tree.path("shown/steal").c_str()), 0);
    ASSERT_EQ(chmod(tree.path("").c_str(), 0755), 0);
    const UserFuseMount mounted(tree.path("shown"), tree.path("A/usb"), 0);
    if (!mounted.mounted()) {
        GTEST_SKIP() << mounted.problem();
    }

    const RunOutcome outcome = engine.SyncFolders(UpdateBFromA, chosenA, chosenB);

    EXPECT_EQ(ui.journal, Lines{linkLine("A/usb/steal")});
    EXPECT_EQ(outcome.failures, 1u);
    EXPECT_FALSE(tree.exists("B/usb/steal"));
}

TEST_F(LinkTrust, TargetFolderLinkOfAnotherUserToAnotherFileSystemGetsNoStagingFolder)
{
    const ScratchMount mounted(ScratchMount::Kind::Tmpfs, tree.path("mnt"), 1024);
    if (!mounted.mounted()) {
        GTEST_SKIP() << mounted.problem();
    }
    tree.writeFile("A/sub/new.txt", "new");
    makeLink(tree, "B/sub", tree.path("mnt"), otherUser);

    const RunOutcome outcome = engine.SyncFolders(UpdateBFromA, chosenA, chosenB);

    EXPECT_EQ(ui.journal, (Lines{linkLine("B/sub"), "1 fichier (3 octets) n'a pas été copié : son dossier sur B n'a "
                                                    "pu être ni ouvert ni créé."}));
    EXPECT_EQ(outcome.failures, 1u);
    EXPECT_TRUE(tree.listing("mnt").empty());
}

// Root's links and the run's own lead where they point, as before: a link at a target file's name is a name,
// replaced by the copy, and kept in the trash as the link itself.
TEST_F(LinkTrust, TrustedLinksAreFollowedAndATargetLinkIsReplacedAsAName)
{
    tree.build({"elsewhere/photos/a.jpg"});
    makeLink(tree, "A/photos", tree.path("elsewhere/photos"), 0);
    tree.writeFile("A/doc.txt", "new text");
    makeLink(tree, "B/doc.txt", tree.path("outside/secret.txt"), 0);

    const RunOutcome outcome = engine.SyncFolders(UpdateBFromA, chosenA, chosenB);

    EXPECT_EQ(outcome.failures, 0u) << testing::PrintToString(ui.journal);
    EXPECT_EQ(tree.readFile("B/photos/a.jpg"), "elsewhere/photos/a.jpg");
    EXPECT_EQ(tree.readFile("B/doc.txt"), "new text");
    EXPECT_EQ(tree.readFile("outside/secret.txt"), "root only");
    struct stat kept {};
    ASSERT_EQ(lstat((dataHome + "/Trash/files/doc.txt").c_str(), &kept), 0);
    EXPECT_TRUE(S_ISLNK(kept.st_mode));
}

// A folder swapped back and forth with another user's link while runs go on: no run ever writes outside the
// chosen folders, nor copies what lies outside into them.
struct SwapCase {
    const char* what;
    const char* swapped; // the folder that keeps turning into a link and back
};

class SwappedForALink : public LinkTrust, public testing::WithParamInterface<SwapCase> {};

TEST_P(SwappedForALink, NeverLeadsOutside)
{
    const std::string swapped = GetParam().swapped;
    for (int file = 0; file < 20; ++file) {
        tree.writeFile("A/sub/f" + std::to_string(file) + ".txt", "from A");
    }
    tree.build({"B/sub/"});
    tree.writeFile("outside/f0.txt", "root's");
    tree.setLastWrite("outside/f0.txt", LocalTime(2030, 1, 1));
    makeLink(tree, "spare", tree.path("outside"), otherUser);
    const auto exchange = [&] {
        renameat2(AT_FDCWD, tree.path(swapped).c_str(), AT_FDCWD, tree.path("spare").c_str(), RENAME_EXCHANGE);
    };

    for (int run = 0; run < 50; ++run) {
        // Newer each time, so that every run writes.
        for (int file = 0; file < 20; ++file) {
            tree.setLastWrite("A/sub/f" + std::to_string(file) + ".txt", LocalTime(2021, 1, 1, 0, 0, 2 * run));
        }
        std::atomic<bool> done = false;
        std::thread swapper([&] {
            while (!done) {
                exchange();
            }
        });
        engine.SyncFolders(UpdateBFromA, chosenA, chosenB);
        done = true;
        swapper.join();
        struct stat status {};
        if (lstat(tree.path(swapped).c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
            exchange();
        }
    }

    EXPECT_EQ(tree.listing("outside"), (Lines{"f0.txt", "secret.txt"}));
    EXPECT_EQ(tree.readFile("outside/f0.txt"), "root's");
    EXPECT_EQ(tree.readFile("outside/secret.txt"), "root only");
    for (const std::string& entry : tree.listing("B")) {
        if (!entry.ends_with('/')) {
            EXPECT_EQ(tree.readFile("B/" + entry), "from A") << entry;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SwappedForALink,
                         testing::Values(SwapCase{"InTheTarget", "B/sub"}, SwapCase{"InTheSource", "A/sub"}),
                         [](const auto& info) { return std::string(info.param.what); });

// A folder made in the target keeps its source's privacy, never more open, never with set-id bits.
struct FolderModeCase {
    const char* what;
    mode_t source;
    mode_t expected; // under the umask 022
};

class CreatedFolder : public EngineFixture, public testing::WithParamInterface<FolderModeCase> {};

TEST_P(CreatedFolder, GetsItsSourcesPermissionBits)
{
    const mode_t mask = umask(022);
    tree.writeFile("A/folder/file.txt", "x");
    ASSERT_EQ(chmod(tree.path("A/folder").c_str(), GetParam().source), 0);

    engine.SyncFolders(UpdateBFromA, chosenA, chosenB);
    umask(mask);

    struct stat made {};
    ASSERT_EQ(stat(tree.path("B/folder").c_str(), &made), 0);
    EXPECT_EQ(made.st_mode & 07777, GetParam().expected);
    EXPECT_EQ(tree.readFile("B/folder/file.txt"), "x");
}

INSTANTIATE_TEST_SUITE_P(Cases, CreatedFolder,
                         testing::Values(FolderModeCase{"Private", 0700, 0700},
                                         FolderModeCase{"GroupReadable", 0750, 0750},
                                         FolderModeCase{"OpenToAllLimitedByTheUmask", 0777, 0755},
                                         FolderModeCase{"SetGroupDropped", 02750, 0750},
                                         FolderModeCase{"ReadOnlyStillFillable", 0555, 0755}),
                         [](const auto& info) { return std::string(info.param.what); });

} // namespace
