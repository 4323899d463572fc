/*
 * Checks what a synchronisation tells its user: the journal lines, each with its folder, side and
 * failure mark, and the running counts of the progress. The engine works on a real tree while a
 * recording interface keeps the lines and a callback keeps the latest progress. The last test
 * takes a dry run's announced copies as the measure for two real runs, one whose flushes fail and
 * one that succeeds.
 */
#include "engine/DryRunFileServices.h"
#include "tests/engine/FaultyFileServices.h"
#include "tests/support/EngineFixture.h"

#include <map>
#include <memory>

namespace {

// The four fields of a journal line that the tests compare. `folder` is relative with a final '/',
// and empty at the top.
struct Said {
    std::string text;
    std::string folder;
    char side;
    bool isFailure;
    bool operator==(const Said&) const = default;
};

std::vector<Said> What(const std::vector<JournalLine>& lines)
{
    std::vector<Said> said;
    for (const JournalLine& line : lines) {
        said.push_back({line.text, line.folder, line.side, line.isFailure});
    }
    return said;
}

// gtest finds this through the namespace of Said, so the two must stay together; otherwise a
// failure would not print in this form.
void PrintTo(const Said& said, std::ostream* out)
{
    *out << "{" << said.text << " | " << said.side << "/" << said.folder << (said.isFailure ? " | failure}" : "}");
}

} // namespace

// Two files of one name in two folders: each line names its file by its path, and carries its folder and side.
TEST_F(EngineFixture, EachLineNamesTheFolderAndSideItIsAbout)
{
    // B/2002/ already exists, so only 2001/ gets a line for its creation, before the line of its
    // file: three lines for two copies.
    tree.build({"A/2001/IMG_0001.JPG", "A/2002/IMG_0001.JPG", "B/2002/"});

    engine.SyncFolders(UpdateBFromA, chosenA, chosenB);

    const auto copied = [](const std::string& path) {
        return "Fichier " + path + " copié dans B car il n'existait pas.";
    };
    EXPECT_EQ(What(ui.lines), (std::vector<Said>{{"Répertoire " + folderB("2001/") + " créé.", "2001/", 'B', false},
                                                 {copied("2001/IMG_0001.JPG"), "2001/", 'B', false},
                                                 {copied("2002/IMG_0001.JPG"), "2002/", 'B', false}}));
}

// A replaced version is counted, a refused copy is a failure line, and the progress knows both.
TEST_F(EngineFixture, FailuresAndReplacementsAreToldAndCounted)
{
    // B/sous/b.txt/ is a folder where A has a file, so that copy cannot be made; a.txt is a day
    // newer in A and replaces B's.
    tree.build({"A/a.txt", "A/sous/b.txt", "B/a.txt", "B/sous/b.txt/"});
    tree.setLastWrite("A/a.txt", LocalTime(2022, 1, 2));
    tree.setLastWrite("B/a.txt", LocalTime(2022, 1, 1));
    PassProgress last;
    ui.onProgress = [&](const PassProgress& progress) {
        last = progress;
    };

    const RunOutcome outcome = engine.SyncFolders(UpdateBFromA, chosenA, chosenB);

    EXPECT_EQ(outcome.replacements(), 1u);
    EXPECT_EQ(outcome.failures, 1u);
    ASSERT_EQ(ui.lines.size(), 2u);
    EXPECT_FALSE(ui.lines[0].isFailure);
    EXPECT_EQ(ui.lines[0].folder, "");
    EXPECT_TRUE(ui.lines[1].isFailure);
    EXPECT_EQ(ui.lines[1].folder, "sous/");
    EXPECT_EQ(ui.lines[1].side, 'B');
    // Each file holds its own relative path.
    const std::uint64_t bytes = std::string("A/a.txt").size() + std::string("A/sous/b.txt").size();
    // 7 + 12 = 19 bytes. The refused copy counts as handled too, so the progress still reaches its
    // total.
    EXPECT_EQ(last.bytesFound, bytes);
    EXPECT_EQ(last.bytesHandled, bytes);
    EXPECT_EQ(last.failures, 1u);
}

// A front that showed the dry run's copies counts them against each pass's settled copies, whether they are
// put in place or fail; a file found up to date is no copy.
TEST_F(EngineFixture, EachPassSettlesTheCopiesTheDryRunAnnounced)
{
    tree.build({"A/new.txt", "A/same.txt", "A/old.txt", "B/same.txt", "B/old.txt", "B/only-b.txt"});
    tree.setLastWrite("A/same.txt", LocalTime(2022, 1, 1));
    tree.setLastWrite("B/same.txt", LocalTime(2022, 1, 1));
    tree.setLastWrite("A/old.txt", LocalTime(2022, 1, 2));
    tree.setLastWrite("B/old.txt", LocalTime(2022, 1, 1));
    RecordingUserInterface previewUi;
    // The dry run leaves the tree alone, so the real runs below start from what it saw.
    DryRunFileServices dryFiles(std::make_unique<LinuxFileServices>());
    const RunOutcome announced = SyncEngine(previewUi, dryFiles).SyncFolders(SynchroniseBoth, chosenA, chosenB);
    ASSERT_EQ(announced.passes.size(), 2u);
    const auto size = [](const std::string& path) {
        return std::uint64_t(path.size());
    };
    // Towards B 9 + 9 = 18 bytes, towards A 12; same.txt adds nothing.
    ASSERT_EQ(announced.passes[0].bytes, size("A/new.txt") + size("A/old.txt"));
    ASSERT_EQ(announced.passes[1].bytes, size("B/only-b.txt"));
    FaultyFileServices faulty(files);
    SyncEngine faultyEngine(ui, faulty);

    // The failing round must come first: it publishes nothing, so the second still finds the same
    // three copies to make.
    for (const bool failFlushes : {true, false}) {
        faulty.failFlushes = failFlushes;
        // Later progress overwrites earlier, leaving each pass's final counts under its target's
        // letter.
        std::map<char, PassProgress> lastOfPass;
        ui.onProgress = [&](const PassProgress& progress) {
            lastOfPass[progress.targetLetter] = progress;
        };

        const RunOutcome outcome = faultyEngine.SyncFolders(SynchroniseBoth, chosenA, chosenB);

        EXPECT_EQ(outcome.failures, failFlushes ? 3u : 0u);
        for (const PassSummary& pass : announced.passes) {
            const PassProgress& progress = lastOfPass[pass.targetLetter];
            EXPECT_EQ(progress.copiesSettled, pass.newFiles + pass.newerFiles) << pass.targetLetter << failFlushes;
            EXPECT_EQ(progress.bytesSettled, pass.bytes) << pass.targetLetter << failFlushes;
            // same.txt is handled in both passes without being a copy, hence strictly greater.
            EXPECT_GT(progress.handled, progress.copiesSettled) << pass.targetLetter << failFlushes;
        }
    }
}
