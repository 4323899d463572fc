#include "platform/PrivateFiles.h"
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include "tests/support/ScratchMount.h"

#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path PathOf(const std::string& utf8)
{
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

#ifndef _WIN32
constexpr uid_t otherUser = 1234;

mode_t ModeOf(const std::string& path)
{
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}
#endif

// The private folder "home/state/dossaro" where `arrange` put something, and what MakePrivateFolder says.
struct FolderCase {
    const char* what;
    void (*arrange)(TempTree& tree);
    const char* problem; // "" when it may be used; else what the line says, "@" standing for the folder
};

class PrivateFolder : public testing::TestWithParam<FolderCase> {
protected:
    PrivateFolder() { tree.build({"home/"}); }

    std::string folder() const { return tree.path("home/state/dossaro"); }

    TempTree tree;
};

TEST_P(PrivateFolder, IsMadeForThisUserOrRefused)
{
#ifndef _WIN32
    if (geteuid() != 0) {
        GTEST_SKIP() << "another user's folder can only be made by root";
    }
#endif
    GetParam().arrange(tree);
    const std::vector<std::string> before = tree.listing();
    const bool made = !tree.exists("home/state");

    std::string expected = GetParam().problem;
    if (const std::size_t at = expected.find('@'); at != std::string::npos) {
        expected.replace(at, 1, folder());
    }
    EXPECT_EQ(MakePrivateFolder(folder()), expected);
    if (made) {
        EXPECT_TRUE(fs::is_directory(PathOf(folder())));
#ifndef _WIN32
        EXPECT_EQ(ModeOf(tree.path("home/state")), 0700u);
        EXPECT_EQ(ModeOf(folder()), 0700u);
#endif
    } else if (!expected.empty()) {
        EXPECT_EQ(tree.listing(), before) << "a refused folder is left as it was";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrivateFolder,
    testing::Values(FolderCase{"MissingWithTheFolderAbove", [](TempTree&) {}, ""},
                    FolderCase{"AlreadyOurs", [](TempTree& tree) { tree.build({"home/state/dossaro/"}); }, ""},
#ifdef _WIN32
                    FolderCase{"AFileWhereTheFolderShouldBe",
                               [](TempTree& tree) { tree.build({"home/state/dossaro"}); }, "@ n'est pas un dossier"}),
#else
                    FolderCase{"ALinkToAFolderOfOurs",
                               [](TempTree& tree) {
                                   tree.build({"home/state/", "elsewhere/"});
                                   ASSERT_EQ(
                                       symlink(tree.path("elsewhere").c_str(), tree.path("home/state/dossaro").c_str()),
                                       0);
                               },
                               "le dossier @ est un lien"},
                    FolderCase{"AnotherUsersFolder",
                               [](TempTree& tree) {
                                   tree.build({"home/state/dossaro/"});
                                   ASSERT_EQ(chown(tree.path("home/state/dossaro").c_str(), otherUser, otherUser), 0);
                               },
                               "le dossier @ appartient à un autre utilisateur"},
                    FolderCase{"AFileWhereTheFolderShouldBe",
                               [](TempTree& tree) { tree.build({"home/state/dossaro"}); },
                               "dossier @ inaccessible (Not a directory)"}),
#endif
    [](const testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.what); });

// A new version written over "memory" in a tree where `arrange` put the files; what stands at each name after.
struct ReplaceCase {
    const char* what;
    void (*arrange)(TempTree& tree);
    const char* kept; // the file the new one replaces
    bool replaced;    // else it throws
    const char* memory;
    const char* previous; // "" when nothing stands there, "/" for a folder
};

class Replace : public testing::TestWithParam<ReplaceCase> {
protected:
    // "/" for a folder, "" for nothing.
    std::string contentOf(const std::string& name) const
    {
        const fs::file_status status = fs::symlink_status(PathOf(tree.path(name)));
        if (!fs::exists(status)) {
            return {};
        }
        return fs::is_directory(status) ? "/" : tree.readFile(name);
    }

    TempTree tree;
};

TEST_P(Replace, KeepsThePreviousVersionOrLeavesAllAsItWas)
{
    const ReplaceCase& replace = GetParam();
    tree.writeFile("memory.new", "new");
    replace.arrange(tree);

    const auto put = [this, &replace] {
        ReplaceKeepingPrevious(tree.path("memory.new"), tree.path("memory"), tree.path(replace.kept),
                               tree.path("memory.previous"));
    };
    if (replace.replaced) {
        EXPECT_NO_THROW(put());
        EXPECT_FALSE(tree.exists("memory.new"));
    } else {
        EXPECT_THROW(put(), std::system_error);
        EXPECT_EQ(contentOf("memory.new"), "new");
    }
    EXPECT_EQ(contentOf("memory"), replace.memory);
    EXPECT_EQ(contentOf("memory.previous"), replace.previous);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Replace,
    testing::Values(ReplaceCase{"TheFirstVersion", [](TempTree&) {}, "memory", true, "new", ""},
                    ReplaceCase{"ANewGeneration", [](TempTree& tree) { tree.writeFile("memory", "last"); }, "memory",
                                true, "new", "last"},
                    ReplaceCase{"AnOlderPreviousGoes",
                                [](TempTree& tree) {
                                    tree.writeFile("memory", "last");
                                    tree.writeFile("memory.previous", "older");
                                },
                                "memory", true, "new", "last"},
                    ReplaceCase{"AFileUnderAnotherName", [](TempTree& tree) { tree.writeFile("moved", "last"); },
                                "moved", true, "new", "last"},
                    ReplaceCase{"AFolderWhereThePreviousGoes",
                                [](TempTree& tree) {
                                    tree.writeFile("memory", "last");
                                    tree.build({"memory.previous/kept"});
                                },
                                "memory", false, "last", "/"},
                    ReplaceCase{"AFolderWhereTheNewGoes", [](TempTree& tree) { tree.build({"memory/kept"}); }, "moved",
                                false, "/", ""}),
    [](const testing::TestParamInfo<ReplaceCase>& info) { return std::string(info.param.what); });

#ifndef _WIN32
// FAT keeps no second name: the previous version is moved instead.
TEST(ReplaceOnFat, KeepsThePreviousVersionByMovingIt)
{
    TempTree tree;
    tree.build({"fat/"});
    const ScratchMount fat(ScratchMount::Kind::VfatImage, tree.path("fat"), 2048);
    if (!fat.mounted()) {
        GTEST_SKIP() << fat.problem();
    }
    tree.writeFile("fat/memory", "last");
    tree.writeFile("fat/memory.new", "new");

    ReplaceKeepingPrevious(tree.path("fat/memory.new"), tree.path("fat/memory"), tree.path("fat/memory"),
                           tree.path("fat/memory.previous"));

    EXPECT_EQ(tree.readFile("fat/memory"), "new");
    EXPECT_EQ(tree.readFile("fat/memory.previous"), "last");
}

// What the program writes is written whole or said to have failed, the file it would replace left intact.
TEST(PrivateFile, ThatCannotBeWrittenSaysSoAndLeavesTheLastOneAsItWas)
{
    TempTree tree;
    tree.build({"full/"});
    const ScratchMount full(ScratchMount::Kind::Tmpfs, tree.path("full"), 64);
    if (!full.mounted()) {
        GTEST_SKIP() << full.problem();
    }
    tree.writeFile("full/memory", "last");

    std::error_code error;
    std::FILE* file = CreatePrivateFile(tree.path("full/memory.new"), error);
    ASSERT_NE(file, nullptr) << error.message();
    const std::string content(1024 * 1024, 'x');
    const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    EXPECT_FALSE(std::fclose(file) == 0 && written);

    EXPECT_EQ(tree.readFile("full/memory"), "last");
    EXPECT_EQ(ModeOf(tree.path("full/memory.new")), 0600u);
}

#endif

TEST(PrivateFile, IsNeverCreatedOverAnother)
{
    TempTree tree;
    tree.writeFile("journal.txt", "kept");
    std::vector<std::string> names{"journal.txt"};
#ifndef _WIN32
    ASSERT_EQ(symlink(tree.path("journal.txt").c_str(), tree.path("link.txt").c_str()), 0);
    names.push_back("link.txt");
#endif

    for (const std::string& name : names) {
        std::error_code error;
        EXPECT_EQ(CreatePrivateFile(tree.path(name), error), nullptr) << name;
        EXPECT_EQ(error, std::errc::file_exists) << name;
    }
    EXPECT_EQ(tree.readFile("journal.txt"), "kept");
}

TEST(PrivateFile, FlushedThatIsMissingIsAnError)
{
    TempTree tree;
    EXPECT_THROW(FlushToDisk(tree.path("missing")), std::system_error);
}

TEST(PrivateFolderListing, NamesThePlainFilesOnly)
{
    TempTree tree;
    tree.build({"one", "two", "folder/"});
#ifndef _WIN32
    ASSERT_EQ(symlink(tree.path("one").c_str(), tree.path("link").c_str()), 0);
#endif

    std::vector<std::string> names = PrivateFileNames(tree.path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"one", "two"}));
    EXPECT_TRUE(PrivateFileNames(tree.path("missing")).empty());
}

} // namespace
