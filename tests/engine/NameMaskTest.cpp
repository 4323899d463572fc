/*
 * Compares MatchesMask with the C library's fnmatch over a table of masks and names, so that no
 * expected result is written by hand. The mask "*.*" is tested apart, because there the two differ
 * on purpose.
 */
#include "engine/NameMask.h"

#include <fnmatch.h>
#include <gtest/gtest.h>

namespace {

struct MaskCase {
    const char* mask;
    const char* name;
};

class NameMaskTest : public testing::TestWithParam<MaskCase> {};

} // namespace

// The scan's masks keep the meaning fnmatch gave them.
TEST_P(NameMaskTest, AgreesWithFnmatch)
{
    const MaskCase& c = GetParam();
    // fnmatch returns 0 for a match and takes the mask first. FNM_PERIOD stops wildcards from
    // matching a leading dot, so "*.txt" does not take ".hidden.txt".
    EXPECT_EQ(MatchesMask(c.name, c.mask), fnmatch(c.mask, c.name, FNM_PERIOD) == 0) << c.mask << " / " << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Masks, NameMaskTest,
    testing::Values(MaskCase{"*.txt", "a.txt"}, MaskCase{"*.txt", "a.txt.bak"}, MaskCase{"*.txt", ".txt"},
                    MaskCase{"*.txt", ".hidden.txt"}, MaskCase{".*", ".hidden"}, MaskCase{"\\.*", ".hidden"},
                    MaskCase{"?", "."}, MaskCase{"a?c", "abc"}, MaskCase{"a?c", "ac"}, MaskCase{"a*b*c", "aXbYbZc"},
                    MaskCase{"a*b*c", "aXbYbZ"}, MaskCase{"**x", "yyx"}, MaskCase{"*", ""}, MaskCase{"", "a"},
                    MaskCase{"[ab]*", "b1"}, MaskCase{"[!ab]*", "b1"}, MaskCase{"[^ab]*", "c1"},
                    MaskCase{"[a-c]x", "bx"}, MaskCase{"[a-c]x", "dx"}, MaskCase{"[]]", "]"}, MaskCase{"[a-]", "-"},
                    MaskCase{"[.]x", ".x"}, MaskCase{"[x", "[x"}, MaskCase{"a\\*", "a*"}, MaskCase{"a\\*", "ab"},
                    MaskCase{"[\\]]", "]"}, MaskCase{"*[0-9]", "file7"}, MaskCase{"*[0-9]", "file"}));

// fnmatch would refuse both: "noext" has no dot, and the dot of ".dotfile" leads.
TEST(NameMask, StarDotStarTakesNamesWithoutADotToo)
{
    EXPECT_TRUE(MatchesMask("noext", "*.*"));
    EXPECT_TRUE(MatchesMask(".dotfile", "*.*"));
}
