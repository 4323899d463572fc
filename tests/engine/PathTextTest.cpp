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

// A folder is inside another by whole names: a shared beginning of a name is no nesting.
TEST(IsBelow, GoesByWholeNames)
{
    struct Case {
        std::string_view path;
        std::string_view folder;
        char separator;
        bool below;
    };
    for (const Case& c : {
             Case{"/x/Photos/old", "/x/Photos", '/', true},
             Case{"/x/Photos", "/x/Photos", '/', false},
             Case{"/x/Photos2", "/x/Photos", '/', false},
             Case{"/x/Photo", "/x/Photos", '/', false},
             Case{"/x", "/x/Photos", '/', false},
             Case{"/x", "/", '/', true},
             Case{"C:\\Photos\\old", "C:\\Photos", '\\', true},
             Case{"C:\\Photos2", "C:\\Photos", '\\', false},
             Case{"C:\\Photos", "C:\\", '\\', true},
             // A slash is no separator of the engine's paths on Windows.
             Case{"C:\\Photos/old", "C:\\Photos", '\\', false},
         }) {
        EXPECT_EQ(IsBelow(c.path, c.folder, c.separator), c.below) << c.path << " in " << c.folder;
    }
}
