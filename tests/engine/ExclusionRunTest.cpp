#include "engine/DryRunFileServices.h"
#include "tests/engine/MemoryEngineFixture.h"
#include "tests/support/MemoryPairStore.h"

#include <algorithm>

namespace {

// The in-memory file system, each folder it lists noted by its path.
class ListingsNoted : public MemoryFileServices {
public:
    using MemoryFileServices::MemoryFileServices;

    std::vector<FolderEntry> listFolder(const FolderHandle& folder, ListingProblems& problems) override
    {
        listed.push_back(pathOf(folder));
        return MemoryFileServices::listFolder(folder, problems);
    }

    std::vector<std::string> listed;
};

ExclusionRules Rules(const char* text)
{
    ExclusionRules rules;
    rules.add(text, "règles");
    return rules;
}

class ExclusionRun : public testing::Test {
protected:
    ExclusionRun()
    {
        tree.build({"A/", "B/"});
        engine.setPairStore(&store, true);
    }

    RunOutcome run(SyncMode mode, const char* rules = "")
    {
        ui.journal.clear();
        engine.setExclusions(Rules(rules));
        return engine.SyncFolders(mode, tree.path("A"), tree.path("B"));
    }

    std::vector<std::string> conflictLines() const
    {
        std::vector<std::string> found;
        std::copy_if(ui.journal.begin(), ui.journal.end(), std::back_inserter(found),
                     [](const std::string& line) { return line.starts_with("Conflit"); });
        return found;
    }

    // One content and time on both sides, known to the memory.
    void synced(const std::string& name)
    {
        for (const char* side : {"A/", "B/"}) {
            tree.writeFile(side + name, "first");
            tree.setLastWrite(side + name, LocalTime(2026, 3, 1));
        }
        run(SynchroniseBoth);
    }

    void edit(const std::string& path, const std::string& content, int day)
    {
        tree.writeFile(path, content);
        tree.setLastWrite(path, LocalTime(2026, 4, day));
    }

    MemoryTree tree;
    RecordingUserInterface ui;
    ListingsNoted files{tree};
    MemoryPairStore store;
    SyncEngine engine{ui, files};
};

struct ModeCase {
    SyncMode mode;
    std::vector<std::string> filesOfA;
    std::vector<std::string> filesOfB;
};

class ExcludedInEveryMode : public ExclusionRun, public testing::WithParamInterface<ModeCase> {};

} // namespace

// Left out on both sides: nothing crosses, whichever way the run goes, and the pass says how much it left.
TEST_P(ExcludedInEveryMode, NothingExcludedCrosses)
{
    tree.build({"A/a.tmp", "A/doc.txt", "A/cache/big.bin", "B/b.tmp", "B/notes.txt", "B/cache/other.bin"});

    const RunOutcome outcome = run(GetParam().mode, "*.tmp\ncache/\n");

    EXPECT_EQ(tree.listing("A"), GetParam().filesOfA);
    EXPECT_EQ(tree.listing("B"), GetParam().filesOfB);
    for (const PassSummary& pass : outcome.passes) {
        EXPECT_EQ(pass.excludedFolders, 1u);
        EXPECT_EQ(pass.excludedFiles, 1u);
    }
    EXPECT_EQ(std::count(ui.journal.begin(), ui.journal.end(), "Exclus par les règles : 1 dossier, 1 fichier."),
              std::ptrdiff_t(outcome.passes.size()));
    EXPECT_TRUE(std::none_of(files.listed.begin(), files.listed.end(),
                             [](const std::string& path) { return path.ends_with("cache"); }));
}

INSTANTIATE_TEST_SUITE_P(Modes, ExcludedInEveryMode,
                         testing::Values(ModeCase{UpdateBFromA,
                                                  {"a.tmp", "cache/", "cache/big.bin", "doc.txt"},
                                                  {"b.tmp", "cache/", "cache/other.bin", "doc.txt", "notes.txt"}},
                                         ModeCase{UpdateAFromB,
                                                  {"a.tmp", "cache/", "cache/big.bin", "doc.txt", "notes.txt"},
                                                  {"b.tmp", "cache/", "cache/other.bin", "notes.txt"}},
                                         ModeCase{SynchroniseBoth,
                                                  {"a.tmp", "cache/", "cache/big.bin", "doc.txt", "notes.txt"},
                                                  {"b.tmp", "cache/", "cache/other.bin", "doc.txt", "notes.txt"}}));

// A rule can take a hidden folder back; the built-in rule leaves the others out, as before.
TEST_F(ExclusionRun, TakingBackAHiddenFolderCopiesIt)
{
    tree.build({"A/.config/app.conf", "A/.cache/c.bin"});

    run(UpdateBFromA, "!.config/");

    EXPECT_EQ(tree.listing("B"), (std::vector<std::string>{".config/", ".config/app.conf"}));
}

// What the memory knew of a file left out stays, so a conflict made meanwhile is still told when the
// file is taken back, and a file edited on one side alone is simply copied.
TEST_F(ExclusionRun, TakingBackKeepsWhatTheMemoryKnew)
{
    synced("both.txt");
    synced("one.txt");
    edit("A/both.txt", "A's edit", 2);
    edit("B/both.txt", "B's edit", 3);
    edit("A/one.txt", "A's edit", 2);

    run(SynchroniseBoth, "*.txt");
    EXPECT_EQ(tree.readFile("B/one.txt"), "first");
    run(SynchroniseBoth);

    EXPECT_EQ(conflictLines().size(), 1u);
    EXPECT_NE(conflictLines().front().find("both.txt"), std::string::npos) << conflictLines().front();
    EXPECT_EQ(tree.readFile("B/one.txt"), "A's edit");
}

// Files left out are not gone: a target whose every remembered file is now left out is not taken for an
// emptied drive.
TEST_F(ExclusionRun, LeftOutIsNotEmptied)
{
    synced("photo.jpg");

    const RunOutcome outcome = run(UpdateBFromA, "*.jpg");

    EXPECT_TRUE(outcome.started) << outcome.refusal;
    EXPECT_EQ(outcome.failures, 0u);
}

// A dry run names each folder it leaves out, once, with its rule; not what lies below.
TEST(ExclusionDryRun, NamesEachFolderLeftOutWithItsRule)
{
    MemoryTree tree;
    tree.build({"A/app/node_modules/x/i.js", "A/app/main.js", "B/"});
    RecordingUserInterface ui;
    DryRunFileServices dryFiles(std::make_unique<MemoryFileServices>(tree));
    SyncEngine engine(ui, dryFiles);
    engine.setExclusions(Rules("# build output\nnode_modules/\n"));

    engine.SyncFolders(UpdateBFromA, tree.path("A"), tree.path("B"));

    const auto line = std::find(ui.journal.begin(), ui.journal.end(),
                                "Dossier app/node_modules/ exclu par la règle « node_modules/ » (règles, ligne 2).");
    ASSERT_NE(line, ui.journal.end());
    EXPECT_EQ(ui.lines[line - ui.journal.begin()].folder, "app/node_modules/");
    EXPECT_EQ(
        std::count_if(ui.journal.begin(), ui.journal.end(),
                      [](const std::string& text) { return text.find(" exclu par la règle ") != std::string::npos; }),
        1);
}
