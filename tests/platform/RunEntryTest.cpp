/*
 * Checks that a run's entry survives being written as text and read back, and that damaged texts
 * give no entry at all. text() and FromText() are tested against each other on one sample, once
 * for each value of its writes flag. The parameterised test then hands FromText() texts that
 * should yield an empty optional, one of them cut from the sample's own text.
 */
#include "platform/RunEntry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A writer's registration of a path with every kind of byte a folder's name may hold.
RunEntry Sample()
{
    // The line break inside the path rules out a format that reads the path up to the end of its
    // line.
    return {true, "/home/al ice/dossier\nligne Ω", 4242, 987654321, {{{2049}, 77}, {{2049}, 2}, {{1}, 1}}};
}

struct Damaged {
    const char* what;
    std::string text;
};

class DamagedEntry : public testing::TestWithParam<Damaged> {};

} // namespace

TEST(RunEntry, ReadsBackWhatItWrites)
{
    for (const bool writes : {true, false}) {
        RunEntry written = Sample();
        written.writes = writes;

        const std::optional<RunEntry> read = RunEntry::FromText(written.text());

        ASSERT_TRUE(read);
        EXPECT_EQ(read->writes, writes);
        EXPECT_EQ(read->path, written.path);
        EXPECT_EQ(read->process, 4242u);
        EXPECT_EQ(read->processStart, 987654321u);
        EXPECT_EQ(read->chain, written.chain);
    }
}

// Anyone can write into the registry: whatever is not a whole entry of this version is none.
TEST_P(DamagedEntry, IsNoEntry)
{
    EXPECT_FALSE(RunEntry::FromText(GetParam().text));
}

// The number after "path" has to match the path exactly. 99 runs past the 6 bytes that follow its
// line, and 1 in front of "/x" leaves an x where the line should end. The last case drops just the
// final byte of a good text.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedEntry,
    testing::Values(Damaged{"Empty", ""}, Damaged{"OfTheFirstVersion", "dossaro-run 1\nwrites\n2049 77\n"},
                    Damaged{"NeitherWritesNorReads", "dossaro-run 2\nerases\nprocess 1 2\npath 1\n/\n1 1\n"},
                    Damaged{"WithoutProcess", "dossaro-run 2\nwrites\npath 1\n/\n1 1\n"},
                    Damaged{"ProcessNotANumber", "dossaro-run 2\nwrites\nprocess -1 2\npath 1\n/\n1 1\n"},
                    Damaged{"PathLongerThanTheText", "dossaro-run 2\nwrites\nprocess 1 2\npath 99\n/\n1 1\n"},
                    Damaged{"PathShorterThanItsLine", "dossaro-run 2\nwrites\nprocess 1 2\npath 1\n/x\n1 1\n"},
                    Damaged{"WithoutChain", "dossaro-run 2\nwrites\nprocess 1 2\npath 1\n/\n"},
                    Damaged{"ChainWithText", "dossaro-run 2\nwrites\nprocess 1 2\npath 1\n/\n1 1\n/ 1\n"},
                    Damaged{"CutInTheMiddleOfALine", Sample().text().substr(0, Sample().text().size() - 1)}),
    [](const auto& info) { return std::string(info.param.what); });
