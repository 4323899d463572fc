#include "platform/linux/LinuxFileServices.h"
#include "tests/support/ScratchMount.h"
#include "tests/support/TempTree.h"
#include "tests/support/UserFuseMount.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

// What the POSIX services tell of links: where an open folder really is, and which links lead nowhere.

namespace {

namespace fs = std::filesystem;

class LinuxFileServicesTest : public testing::Test {
protected:
    void link(const std::string& relative, const std::string& target) const
    {
        ASSERT_EQ(symlink(target.c_str(), tree.path(relative).c_str()), 0) << relative;
    }

    std::string canonical(const std::string& relative) const { return fs::canonical(tree.path(relative)).string(); }

    TempTree tree;
    LinuxFileServices files{false};
};

struct Spelling {
    const char* what;
    const char* path; // in the tree
    const char* folder;
};

} // namespace

// The path the run's open folder has, links and dots resolved as the system resolves them: ".." after a
// link goes up from where the link leads, not back to where it stands.
TEST_F(LinuxFileServicesTest, OpenFolderIsNamedByWhereItReallyIs)
{
    tree.build({"real/sub/", "elsewhere/"});
    link("link", "real");
    link("linkToLink", "link");
    link("elsewhere/linkToSub", "../real/sub");

    for (const Spelling& c : {
             Spelling{"plain", "real/sub", "real/sub"},
             Spelling{"through a link", "link/sub", "real/sub"},
             Spelling{"through a link to a link", "linkToLink", "real"},
             Spelling{"dots", "real/./sub/../sub/", "real/sub"},
             Spelling{"up from where a link leads", "elsewhere/linkToSub/..", "real"},
         }) {
        const FolderHandle folder = files.openFolder(tree.path(c.path));
        ASSERT_TRUE(folder) << c.what;
        EXPECT_EQ(files.pathOf(folder), canonical(c.folder)) << c.what;
    }
}

// The folder in hand is followed where it goes; one removed has no path left to give.
TEST_F(LinuxFileServicesTest, FolderMovedOrRemovedSinceItWasOpened)
{
    tree.build({"before/sub/", "gone/"});
    const FolderHandle moved = files.openFolder(tree.path("before/sub"));
    const FolderHandle gone = files.openFolder(tree.path("gone"));

    fs::rename(tree.path("before"), tree.path("after"));
    fs::remove(tree.path("gone"));

    EXPECT_EQ(files.pathOf(moved), canonical("after/sub"));
    EXPECT_EQ(files.pathOf(gone), "");
}

// A link whose target is missing is named, whether it was to a file or a folder; nothing else is.
TEST_F(LinuxFileServicesTest, ListingNamesLinksThatLeadNowhere)
{
    tree.build({"top/file", "top/folder/", "elsewhere/"});
    link("top/toFile", "file");
    link("top/toNothing", "missing");
    link("top/toMissingFolder", "../elsewhere/missing/");
    link("top/throughNothing", "missing/deeper");
    ListingProblems problems;

    std::vector<FolderEntry> entries = files.listFolder(files.openFolder(tree.path("top")), problems);

    std::vector<std::string> names;
    for (const FolderEntry& entry : entries) {
        names.push_back(entry.name);
    }
    std::sort(names.begin(), names.end());
    std::sort(problems.danglingLinks.begin(), problems.danglingLinks.end());
    EXPECT_EQ(names, (std::vector<std::string>{"file", "folder", "toFile"}));
    EXPECT_EQ(problems.danglingLinks, (std::vector<std::string>{"throughNothing", "toMissingFolder", "toNothing"}));
    EXPECT_TRUE(problems.refusedLinks.empty());
    EXPECT_FALSE(problems.firstError) << problems.firstError.message();
}

// testfs answers no statfs, as some FUSE drivers and shares: a file system without a size tells nothing of its
// room, and is not gone for that.
TEST_F(LinuxFileServicesTest, FreeSpaceIsUnknownWhereTheFileSystemReportsNoSize)
{
    tree.build({"shown/", "sized/", "unsized/"});
    // testfs runs as nobody, who must reach the folder it shows.
    ASSERT_EQ(chmod(tree.path("").c_str(), 0755), 0);
    const ScratchMount sized(ScratchMount::Kind::Tmpfs, tree.path("sized"), 1024);
    const UserFuseMount unsized(tree.path("shown"), tree.path("unsized"), 0);
    if (!sized.mounted() || !unsized.mounted()) {
        GTEST_SKIP() << sized.problem() << unsized.problem();
    }

    const FreeSpace room = files.freeSpace(files.openFolder(tree.path("sized")));
    const FreeSpace unknown = files.freeSpace(files.openFolder(tree.path("unsized")));

    EXPECT_FALSE(room.driveGone);
    ASSERT_TRUE(room.bytes.has_value());
    EXPECT_GT(*room.bytes, 0u);
    EXPECT_LE(*room.bytes, 1024u * 1024);
    EXPECT_FALSE(unknown.driveGone);
    EXPECT_FALSE(unknown.bytes.has_value());
}
