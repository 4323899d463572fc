#include "engine/PathText.h"

#include <gtest/gtest.h>

TEST(StrTail, CutsFromAOneBasedPosition)
{
    struct Case {
        std::string_view text;
        std::size_t from;
        std::string expected;
    };
    for (const Case& c : {
             Case{"/a/b/c.txt", 4, "b/c.txt"},
             Case{"/a/b/c.txt", 1, "/a/b/c.txt"},
             Case{"/a/b/c.txt", 10, "t"},
             Case{"/a/b/c.txt", 11, ""},
             Case{"/a/b/c.txt", 12, ""},
             Case{"", 1, ""},
         }) {
        EXPECT_EQ(StrTail(c.text, c.from), c.expected) << c.text << " from " << c.from;
    }
}

TEST(PathParts, SplitAtTheLastSeparatorOfTheSystem)
{
    EXPECT_EQ(FolderPart("/b/2001/a.jpg", '/'), "/b/2001/");
    EXPECT_EQ(NamePart("/b/2001/a.jpg", '/'), "a.jpg");
    EXPECT_EQ(FolderPart("a.jpg", '/'), "");
    EXPECT_EQ(NamePart("a.jpg", '/'), "a.jpg");
    EXPECT_EQ(WithTrailingSeparator("/photos", '/'), "/photos/");
    EXPECT_EQ(WithTrailingSeparator("/", '/'), "/");
    // On Windows a slash is no separator of the engine's paths.
    EXPECT_EQ(FolderPart("C:\\b\\2001\\a.jpg", '\\'), "C:\\b\\2001\\");
    EXPECT_EQ(NamePart("C:\\b/a.jpg", '\\'), "b/a.jpg");
    EXPECT_EQ(WithTrailingSeparator("C:\\photos", '\\'), "C:\\photos\\");
    EXPECT_EQ(WithTrailingSeparator("C:\\", '\\'), "C:\\");
}

// What a chosen folder that cannot be opened is remembered by: every spelling of one path gives one.
TEST(LexicallyNormal, ResolvesDotsByNameAndDropsTheLastSeparator)
{
    struct Case {
        std::string_view path;
        char separator;
        std::string expected;
    };
    for (const Case& c : {
             Case{"/home/ana/Photos", '/', "/home/ana/Photos"},
             Case{"/home/ana/Photos/", '/', "/home/ana/Photos"},
             Case{"/home/ana/Photos/.", '/', "/home/ana/Photos"},
             Case{"/home/ana/./Photos//", '/', "/home/ana/Photos"},
             Case{"/home/ana/Photos/../Photos", '/', "/home/ana/Photos"},
             Case{"/home/ana/Photos/2001/../..", '/', "/home/ana"},
             Case{"/..", '/', "/"},
             Case{"/../home", '/', "/home"},
             Case{"/", '/', "/"},
             Case{"C:\\Photos\\..\\Backup\\", '\\', "C:\\Backup"},
             Case{"C:\\Photos\\..", '\\', "C:\\"},
             Case{"C:\\", '\\', "C:\\"},
             Case{"\\\\server\\share\\Photos\\.", '\\', "\\\\server\\share\\Photos"},
             // A slash is no separator of the engine's paths on Windows: "a/.." is one name there.
             Case{"C:\\a/..\\b", '\\', "C:\\a/..\\b"},
         }) {
        EXPECT_EQ(LexicallyNormal(c.path, c.separator), c.expected) << c.path;
    }
}
