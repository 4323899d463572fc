/*
 * Checks the name a file gets in the trash for a given attempt: the name itself at first, then
 * with the attempt's number before the extension. Each row gives a name, an attempt and the exact
 * result, and the test also checks that the result leaves room for the trashinfo suffix within
 * NAME_MAX.
 */
#include "platform/linux/TrashInfoText.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct EntryCase {
    const char* label;
    std::string name;
    int attempt;
    std::string expected;
};

void PrintTo(const EntryCase& row, std::ostream* out)
{
    *out << row.label;
}

class TrashEntryNameOf : public testing::TestWithParam<EntryCase> {};

TEST_P(TrashEntryNameOf, KeepsTheExtensionAndFitsNextToTrashinfo)
{
    const std::string entry = TrashEntryName(GetParam().name, GetParam().attempt);

    EXPECT_EQ(entry, GetParam().expected);
    // The info file is named after the entry plus the suffix, so the limit applies to both
    // together.
    EXPECT_LE(entry.size() + TrashInfoSuffix.size(), std::size_t{NAME_MAX});
}

std::string Repeated(const std::string& piece, int count)
{
    std::string text;
    while (count-- > 0) {
        text += piece;
    }
    return text;
}

// The cut can be followed in the numbers: 238 letters, ".12" and ".txt" make 245 bytes. "é" takes
// two bytes, so 122 of them, 244 bytes, are kept rather than half of the next. A run of \x80 holds
// only continuation bytes, with no character start to cut at, so nothing of it is left and
// "fichier" takes its place. Dots alone are replaced only when a cut left them.
INSTANTIATE_TEST_SUITE_P(
    Names, TrashEntryNameOf,
    testing::Values(EntryCase{"FirstTryIsTheNameItself", "photo.jpg", 1, "photo.jpg"},
                    EntryCase{"NumberGoesBeforeTheExtension", "photo.jpg", 2, "photo.2.jpg"},
                    EntryCase{"OnlyTheLastExtensionFollowsTheNumber", "backup.tar.gz", 3, "backup.tar.3.gz"},
                    EntryCase{"NameWithoutExtension", "notes", 2, "notes.2"},
                    EntryCase{"LeadingDotIsNoExtension", ".bashrc", 2, ".bashrc.2"},
                    EntryCase{"LongTailIsNoExtension", "report.final version for the board", 2,
                              "report.final version for the board.2"},
                    EntryCase{"LongNameIsCutBeforeTheExtension", std::string(250, 'a') + ".txt", 12,
                              std::string(238, 'a') + ".12.txt"},
                    EntryCase{"CutNeverSplitsACharacter", Repeated("é", 125), 1, Repeated("é", 122)},
                    EntryCase{"NothingLeftAfterTheCutTakesAStandIn", std::string(255, '\x80'), 1, "fichier"},
                    EntryCase{"StandInKeepsTheExtension", std::string(251, '\x80') + ".txt", 1, "fichier.txt"},
                    EntryCase{"StandInTakesTheNumber", std::string(251, '\x80') + ".txt", 2, "fichier.2.txt"},
                    EntryCase{"OnlyDotsLeftAfterTheCutTakesAStandIn", ".." + std::string(249, '\x80') + ".txt", 1,
                              "fichier.txt"},
                    EntryCase{"DotsThatFitAreTheNameItself", "...", 1, "..."}),
    [](const auto& info) { return info.param.label; });

} // namespace
