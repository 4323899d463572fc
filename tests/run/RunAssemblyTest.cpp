#include "run/RunAssembly.h"
#include "run/PairStores.h"
#include "tests/support/RecordingUserInterface.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/ScriptedPairStore.h"
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

// Folders A and B on disk; the kept journals, the trash and the memory of pairs in the test's own folders.
class RunAssemblyTest : public testing::Test {
protected:
    RunAssemblyTest() { tree.build({"A/a.txt", "B/"}); }

    // The files kept below the state folder's `relative` folder, at any depth.
    std::size_t keptFiles(const std::string& relative) const
    {
        std::error_code error;
        std::size_t count = 0;
        for (auto entry = std::filesystem::recursive_directory_iterator(output.path("state/" + relative), error);
             !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
            count += entry->is_regular_file() ? 1 : 0;
        }
        return count;
    }

    TempTree tree;
    TempTree output;
    const ScopedVariable home{"HOME", output.path("home").c_str()};
    const ScopedVariable dataHome{"XDG_DATA_HOME", output.path("home/.local/share").c_str()};
    const ScopedVariable stateHome{"XDG_STATE_HOME", output.path("state").c_str()};
};

} // namespace

// A dry run shows the run it stands for, and leaves no trace: no copy, no kept journal, no memory.
TEST_F(RunAssemblyTest, DryRunShowsTheRunAndKeepsNothing)
{
    PairStores stores;
    for (const bool dryRun : {true, false}) {
        RecordingUserInterface front;
        RunAssembly run(front, {.dryRun = dryRun}, &stores.forRun(dryRun));

        const RunOutcome outcome = run.engine().SyncFolders(UpdateBFromA, tree.path("A"), tree.path("B"));

        EXPECT_TRUE(outcome.started) << outcome.refusal;
        EXPECT_EQ(front.journal, std::vector<std::string>{"Fichier a.txt copié dans B car il n'existait pas."});
        EXPECT_EQ(tree.exists("B/a.txt"), !dryRun);
        EXPECT_EQ(keptFiles("dossaro/journal"), dryRun ? 0u : 1u);
        EXPECT_EQ(keptFiles("dossaro/pairs") > 0, !dryRun);
    }
}

// The windows' folders are chosen among existing ones: a target gone since is refused, where the companion
// makes it.
TEST_F(RunAssemblyTest, MissingTargetIsMadeUnlessTargetsMustExist)
{
    for (const bool mustExist : {false, true}) {
        const std::string target = mustExist ? "gone" : "new";
        RecordingUserInterface front;
        RunAssembly run(front, {.targetsMustExist = mustExist}, nullptr);

        const RunOutcome outcome = run.engine().SyncFolders(UpdateBFromA, tree.path("A"), tree.path(target));

        EXPECT_EQ(outcome.missingFolder, mustExist ? 'B' : 0);
        EXPECT_EQ(tree.exists(target + "/a.txt"), !mustExist);
    }
}

// However the folders are written, the pair forgotten is the one their runs remember.
TEST_F(RunAssemblyTest, ForgetPairFindsThePairAsTheSystemNamesItsFolders)
{
    std::filesystem::create_directory_symlink(tree.path("A"), tree.path("link"));
    ScriptedPairStore store;

    ForgetPair(store, tree.path("link"), tree.path("B/../B/"));

    EXPECT_EQ(store.forgotten, (std::vector<std::pair<std::string, std::string>>{{tree.path("A"), tree.path("B")}}));
}
