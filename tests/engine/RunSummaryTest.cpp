/*
 * Builds two folders, runs the same two-way sync first dry and then for real, and holds both
 * outcomes to one expected list of pass totals. The comparison and printing functions for
 * PassSummary serve the EXPECT_EQ checks on those lists.
 */
#include "engine/DryRunFileServices.h"
#include "tests/support/EngineFixture.h"

#include <ostream>
#include <tuple>

namespace {

// Leaves out freeSpace, which depends on the disk, so expected values need not give it.
auto fieldsOf(const PassSummary& pass)
{
    return std::tuple(pass.sourceLetter, pass.targetLetter, pass.newFiles, pass.newerFiles, pass.folders, pass.bytes);
}

} // namespace

void PrintTo(const PassSummary& pass, std::ostream* out)
{
    *out << pass.sourceLetter << "->" << pass.targetLetter << " new " << pass.newFiles << " newer " << pass.newerFiles
         << " folders " << pass.folders << " bytes " << pass.bytes;
}

bool operator==(const PassSummary& a, const PassSummary& b)
{
    return fieldsOf(a) == fieldsOf(b);
}

namespace {

// What a dry run says each pass would copy is what the real run then copies, and it changes nothing.
TEST_F(EngineFixture, DryRunSummaryIsWhatTheRunThenDoes)
{
    tree.writeFile("A/new.txt", "12345");
    tree.writeFile("A/sub/deeper/new.bin", std::string(1000, 'x'));
    tree.writeFile("A/doc.txt", "version 2");
    tree.writeFile("B/doc.txt", "v1");
    // Dated back so that A's copy, written just now, is the newer one.
    tree.setLastWrite("B/doc.txt", LocalTime(2020, 1, 1));
    tree.writeFile("B/only-in-b.txt", "b");
    tree.writeFile("A/same.txt", "same");
    tree.writeFile("B/same.txt", "same");
    // Equal times and contents keep this pair out of both passes.
    tree.setLastWrite("B/same.txt", tree.lastWrite("A/same.txt"));
    const Lines before = tree.listing("");
    DryRunFileServices dryFiles(std::make_unique<LinuxFileServices>());
    RecordingUserInterface dryUi;
    SyncEngine dryEngine(dryUi, dryFiles);

    const RunOutcome preview = dryEngine.SyncFolders(SynchroniseBoth, chosenA, chosenB);

    EXPECT_EQ(tree.listing(""), before);
    // A to B: new.txt and new.bin are new, doc.txt is newer, sub and sub/deeper are the two
    // folders.
    const std::vector<PassSummary> expected = {
        {'A', 'B', 2, 1, 2, 5 + 1000 + 9},
        {'B', 'A', 1, 0, 0, 1},
    };
    EXPECT_EQ(preview.passes, expected);
    // Stops here on a wrong count, before passes[0] is read.
    ASSERT_EQ(preview.passes.size(), 2u);
    EXPECT_TRUE(preview.passes[0].freeSpace.has_value());

    const RunOutcome run = engine.SyncFolders(SynchroniseBoth, chosenA, chosenB);

    EXPECT_EQ(run.passes, expected);
}

} // namespace
