/*
 * Checks the French wording of numbers in the journal and status texts: digit grouping, byte
 * sizes, and the agreement of verbs and nouns with a count. Most tests walk a table of inputs and
 * exact expected strings. Grouped builds the expected numbers with the narrow space, which would
 * be hard to tell from an ordinary one in a literal.
 */
#include "engine/JournalText.h"

#include <gtest/gtest.h>

namespace {

constexpr std::string_view nb = "\u202F"; // the narrow no-break space between groups of digits

std::string Grouped(std::initializer_list<std::string_view> groups)
{
    std::string text;
    for (const std::string_view group : groups) {
        // The separator goes before each group but the first: "1", "234", "567" gives two
        // separators and none at either end.
        text.append(text.empty() ? "" : nb).append(group);
    }
    return text;
}

// A run that started, with its counts left at their defaults for the test to fill in.
RunOutcome Ended(bool interrupted)
{
    RunOutcome outcome;
    outcome.started = true;
    outcome.interrupted = interrupted;
    return outcome;
}

} // namespace

TEST(QuantityText, CountsAreGroupedByThousands)
{
    struct Case {
        std::uint64_t count;
        std::string expected;
    };
    for (const Case& c : {
             Case{0, "0"},
             Case{999, "999"},
             Case{1000, Grouped({"1", "000"})},
             Case{23845, Grouped({"23", "845"})},
             Case{1234567, Grouped({"1", "234", "567"})},
         }) {
        EXPECT_EQ(CountText(c.count), c.expected) << c.count;
    }
}

TEST(QuantityText, SizesAreInDecimalUnitsWithOneDecimalBelowTen)
{
    struct Case {
        std::uint64_t bytes;
        std::string expected;
    };
    // The cases sit on both sides of each rounding step. 9 949 bytes round to 9,9 ko, but 9 950
    // would round to 10,0 and so lose the decimal. 999 500 would round to 1 000 ko and so move up
    // to 1,0 Mo. Po is the last unit, so larger sizes keep growing in it, with their digits
    // grouped.
    for (const Case& c : {
             Case{0, "0 octets"},
             Case{999, "999 octets"},
             Case{1000, "1,0 ko"},
             Case{1500, "1,5 ko"},
             Case{9949, "9,9 ko"},
             Case{9950, "10 ko"},
             Case{999'499, "999 ko"},
             Case{999'500, "1,0 Mo"}, // never "1 000 ko"
             Case{784'000'000, "784 Mo"},
             Case{784'400'000, "784 Mo"},
             Case{1'048'576, "1,0 Mo"},
             Case{5'300'000'000, "5,3 Go"},
             Case{12'300'000'000, "12 Go"},
             Case{2'000'000'000'000'000'000, Grouped({"2", "000 Po"})},
             Case{UINT64_MAX, Grouped({"18", "447 Po"})},
         }) {
        EXPECT_EQ(ByteSizeText(c.bytes), c.expected) << c.bytes;
    }
}

TEST(StatusText, GroupsTheCountsOfAFinishedRun)
{
    RunOutcome outcome = Ended(false);
    // Above a thousand, so that the status line is seen to group its counts too.
    outcome.failures = 1200;
    outcome.conflicts = 3;
    EXPECT_EQ(StatusText(UpdateBFromA, outcome),
              "Mise à jour de B terminée. " + Grouped({"1", "200"}) + " échec(s), voir le journal. 3 conflit(s).");
}

// What a run leaves out without a failure each: the number decides the grammar, the tense what is said.
TEST(QuantityText, LeftOutCountsAgreeWithTheirNumberAndTense)
{
    struct Case {
        std::string text;
        std::string expected;
    };
    // A count of 1 takes "son dossier" and a singular verb, more take "leur dossier" and a plural
    // one. The last case has a line break in a folder name: it is written as a backslash and an n,
    // so the name cannot split its journal line.
    for (const Case& c : {
             Case{HeldBackLine(1, 12'000, 'B', Tense::Ahead),
                  "1 fichier (12 ko) ne pourra pas être copié : son dossier sur B ne peut être ni ouvert ni créé."},
             Case{HeldBackLine(1200, 1'200'000'000, 'A', Tense::Ahead),
                  Grouped({"1", "200"}) + " fichiers (1,2 Go) ne pourront pas être copiés : leur dossier sur A ne "
                                          "peut être ni ouvert ni créé."},
             Case{HeldBackLine(1, 999, 'B', Tense::Done),
                  "1 fichier (999 octets) n'a pas été copié : son dossier sur B n'a pu être ni ouvert ni créé."},
             Case{HeldBackLine(300, 1'200'000'000, 'B', Tense::Done),
                  "300 fichiers (1,2 Go) n'ont pas été copiés : leur dossier sur B n'a pu être ni ouvert ni créé."},
             Case{HiddenFoldersText(1, 'A'), "1 dossier caché de A ne sera pas copié (le journal dira lequel)."},
             Case{HiddenFoldersText(1200, 'B'), Grouped({"1", "200"}) + " dossiers cachés de B ne seront pas copiés "
                                                                        "(le journal dira lesquels)."},
             Case{HiddenFolderLine(".miniatures", Tense::Done), "Dossier caché non copié : .miniatures"},
             Case{HiddenFolderLine(".a\nb", Tense::Ahead), "Dossier caché qui ne sera pas copié : .a\\nb"},
         }) {
        EXPECT_EQ(c.text, c.expected);
    }
}
