/*
 * Checks what PrepareOwnFolder answers when the folders above its target belong to different
 * users, carry different modes or are links. For each case SetUp makes "home/", the case's own
 * function rearranges the tree, and the test body then compares the returned text with the
 * expected one and looks at what was made. Those cases need root because they give files away; the
 * last test runs as anyone, on an empty tree.
 */
#include "platform/linux/OwnFolder.h"
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Anyone but root and the user running the tests.
constexpr uid_t otherUser = 1234;

// The program's own folder at "home/state/dossaro" in a tree where `arrange` put a user's folders, links
// and root's folders; what PrepareOwnFolder says of it, and whether anything was made where it must not be.
struct OwnFolderCase {
    const char* what;
    // ASSERT_ macros return from the function they stand in without a value, so an arranging
    // function must return void.
    void (*arrange)(TempTree& tree);
    const char* problem; // "" when the folder may be used; else what the line says, "@" standing for the tree
};

void giveToOtherUser(const TempTree& tree, const char* relative)
{
    ASSERT_EQ(lchown(tree.path(relative).c_str(), otherUser, otherUser), 0);
}

// Makes "home/state" a link to a folder that root alone can enter; the cases using it differ in
// the link's owner or in that of "home".
void linkState(TempTree& tree, uid_t owner)
{
    tree.build({"rootonly/"});
    ASSERT_EQ(chmod(tree.path("rootonly").c_str(), 0700), 0);
    ASSERT_EQ(symlink(tree.path("rootonly").c_str(), tree.path("home/state").c_str()), 0);
    // lchown changes the link itself. chown would follow it and give "rootonly" away, and the
    // cases would no longer be about who placed the link.
    ASSERT_EQ(lchown(tree.path("home/state").c_str(), owner, owner), 0);
}

class OwnFolder : public testing::TestWithParam<OwnFolderCase> {
protected:
    void SetUp() override
    {
        if (geteuid() != 0) {
            GTEST_SKIP() << "other users' folders and links can only be made by root";
        }
        tree.build({"home/"});
    }

    std::string problem() const
    {
        std::string text = GetParam().problem;
        // With the tree at /tmp/x, "le dossier @/home" becomes "le dossier /tmp/x/home". One "@"
        // is replaced, and an empty text stays empty.
        if (const std::size_t at = text.find('@'); at != std::string::npos) {
            text.replace(at, 1, tree.path());
        }
        return text;
    }

    TempTree tree;
};

TEST_P(OwnFolder, IsUsedOnlyWhenNoOtherUserCanReachIt)
{
    GetParam().arrange(tree);

    EXPECT_EQ(PrepareOwnFolder(tree.path("home/state/dossaro"), true), problem());

    if (problem().empty()) {
        struct stat made {};
        // stat follows links, so in the case of root's own link this looks at the folder made
        // inside "rootonly".
        ASSERT_EQ(stat(tree.path("home/state/dossaro").c_str(), &made), 0);
        EXPECT_EQ(made.st_uid, geteuid());
        // The mask takes in the setuid, setgid and sticky bits, so one of these left on the folder
        // fails too.
        EXPECT_EQ(made.st_mode & 07777, 0700u);
    }
    // Nothing was made through a link nor in a folder of another user's.
    if (tree.exists("rootonly") && !problem().empty()) {
        // An accepted link leads the new folder into "rootonly", so emptiness is asked for in the
        // refused cases alone.
        EXPECT_TRUE(tree.listing("rootonly").empty());
    }
}

// Modes 01777 and 0777 on "home" differ by the sticky bit, which keeps users from renaming or
// deleting entries of others; the first is accepted, the second refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, OwnFolder,
    testing::Values(OwnFolderCase{"MissingIsMadePrivate", [](TempTree&) {}, ""},
                    OwnFolderCase{"ThroughRootsLinkInRootsFolder", [](TempTree& tree) { linkState(tree, 0); }, ""},
                    OwnFolderCase{"StickyFolderOpenToAllOnTheWay",
                                  [](TempTree& tree) { ASSERT_EQ(chmod(tree.path("home").c_str(), 01777), 0); }, ""},
                    OwnFolderCase{
                        "ThroughAnotherUsersLink", [](TempTree& tree) { linkState(tree, otherUser); },
                        "le lien @/home/state n'est pas suivi (un autre utilisateur a pu le placer ou choisir où il "
                        "mène)"},
                    OwnFolderCase{"ThroughRootsLinkInAnotherUsersFolder",
                                  [](TempTree& tree) {
                                      // The link is root's, as in an accepted case; the owner of
                                      // "home" makes the difference, and the expected text names
                                      // that folder.
                                      linkState(tree, 0);
                                      giveToOtherUser(tree, "home");
                                  },
                                  "le dossier @/home appartient à un autre utilisateur"},
                    OwnFolderCase{"InAnotherUsersFolder", [](TempTree& tree) { giveToOtherUser(tree, "home"); },
                                  "le dossier @/home appartient à un autre utilisateur"},
                    OwnFolderCase{"AnotherUsersOwnFolder",
                                  [](TempTree& tree) {
                                      tree.build({"home/state/dossaro/"});
                                      giveToOtherUser(tree, "home/state/dossaro");
                                  },
                                  "le dossier @/home/state/dossaro appartient à un autre utilisateur"},
                    OwnFolderCase{"FolderOpenToAllOnTheWay",
                                  [](TempTree& tree) { ASSERT_EQ(chmod(tree.path("home").c_str(), 0777), 0); },
                                  "d'autres utilisateurs peuvent écrire dans le dossier @/home"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(OwnFolderNotMade, IsMissingWithoutProblemAndStaysMissing)
{
    const TempTree tree;

    EXPECT_EQ(PrepareOwnFolder(tree.path("state/dossaro"), false), "");
    // "state" is the first missing part of the path, so a half-made path would show here.
    EXPECT_FALSE(tree.exists("state"));
}

} // namespace
