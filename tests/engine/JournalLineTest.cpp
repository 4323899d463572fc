#include "tests/support/EngineFixture.h"

namespace {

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

void PrintTo(const Said& said, std::ostream* out)
{
    *out << "{" << said.text << " | " << said.side << "/" << said.folder << (said.isFailure ? " | failure}" : "}");
}

} // namespace

// Two files of one name in two folders: each line names its file by its path, and carries its folder and side.
TEST_F(EngineFixture, EachLineNamesTheFolderAndSideItIsAbout)
{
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
    EXPECT_EQ(last.bytesFound, bytes);
    EXPECT_EQ(last.bytesHandled, bytes);
    EXPECT_EQ(last.failures, 1u);
}
