/*
 * Starts a second run while a first one holds its folders, and checks which pairs of folders are
 * refused and which go side by side. The second run begins inside the first one's onPump hook, so
 * the first goes on once the second has returned, and must itself end without a failure. The same
 * scheme serves for a run by another user. The last test covers a run that died without letting go
 * of its folder, whose registration must neither block the next run nor outlast it.
 */
#include "AsUnprivilegedUser.h"
#include "EngineFixture.h"
#include "RunRegistry.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>

namespace {

// Two runs from A to B; the second starts while the first holds its folders.
struct NestedRun {
    const char* what;
    const char* firstA;
    const char* firstB;
    const char* secondA;
    const char* secondB;
    const char* refusedSide; // nullptr: both run
};

class RunBesideAnother : public EngineFixture, public testing::WithParamInterface<NestedRun> {
protected:
    // The sources in, in2 and W each hold a file, so that the runs have something to copy; sub and
    // sub2 are siblings inside W.
    RunBesideAnother() { tree.build({"in/a.txt", "in2/b.txt", "W/w.txt", "W/sub/", "W/sub2/", "out/", "out2/"}); }

    // Runs `second` from within the first run, once that one holds its folders; its outcome.
    std::optional<RunOutcome> runDuringFirst(const std::function<RunOutcome()>& second)
    {
        ui.folderA = tree.path(GetParam().firstA);
        ui.folderB = tree.path(GetParam().firstB);
        // Stays empty if the hook is never called, which the callers check for. Once set, it keeps
        // later calls of the hook from starting the second run again.
        std::optional<RunOutcome> outcome;
        ui.onPump = [&](const PassProgress&) {
            if (!outcome) {
                outcome = second();
            }
        };
        const RunOutcome first = engine.SyncFolders(UpdateBFromA);
        EXPECT_TRUE(first.started);
        EXPECT_EQ(first.failures, 0u);
        return outcome;
    }

    // The warning expected when the second run is refused its folder on `side`, which is 'A' or
    // 'B'.
    std::string refusal(char side) const
    {
        const char* folder = side == 'A' ? GetParam().secondA : GetParam().secondB;
        return std::string("Répertoire ") + side + " déjà utilisé par une autre synchronisation : " + tree.path(folder);
    }
};

bool registered(const std::string& folder, const std::string& prefix)
{
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST_P(RunBesideAnother, RefusesOnlyWhereOneWritesIntoOrAroundTheOthersFolder)
{
    // The second run has an interface, services and an engine of its own, so its warnings do not
    // mix with those of the first.
    RecordingUserInterface secondUi;
    secondUi.folderA = tree.path(GetParam().secondA);
    secondUi.folderB = tree.path(GetParam().secondB);
    PosixFileServices secondFiles;
    SyncEngine secondEngine(secondUi, secondFiles);

    const auto outcome = runDuringFirst([&] { return secondEngine.SyncFolders(UpdateBFromA); });

    ASSERT_TRUE(outcome);
    if (GetParam().refusedSide) {
        EXPECT_FALSE(outcome->started);
        EXPECT_EQ(secondUi.warnings, Lines{refusal(*GetParam().refusedSide)});
    } else {
        EXPECT_TRUE(outcome->started);
        EXPECT_EQ(outcome->failures, 0u);
        EXPECT_TRUE(secondUi.warnings.empty());
    }
}

// Both runs read their first folder and write into their second. With W written into, a run that
// writes into or reads W/sub is refused, and likewise the other way round; two readers of W and
// W/sub, or writers into W/sub and W/sub2, do not meet.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunBesideAnother,
    testing::Values(NestedRun{"WriteInsideAFolderWrittenInto", "in", "W", "in2", "W/sub", "B"},
                    NestedRun{"WriteAroundAFolderWrittenInto", "in", "W/sub", "in2", "W", "B"},
                    NestedRun{"WriteInsideAFolderRead", "W", "out", "in2", "W/sub", "B"},
                    NestedRun{"ReadInsideAFolderWrittenInto", "in", "W", "W/sub", "out2", "A"},
                    NestedRun{"ReadAroundAFolderWrittenInto", "in", "W/sub", "W", "out2", "A"},
                    NestedRun{"ReadsOfNestedFoldersGoSideBySide", "W", "out", "W/sub", "out2", nullptr},
                    NestedRun{"SiblingFoldersGoSideBySide", "in", "W/sub", "in2", "W/sub2", nullptr}),
    [](const auto& info) { return std::string(info.param.what); });

// Root's run writing into W; another user's run into a folder inside it.
class RunOfAnotherUser : public RunBesideAnother {};

TEST_P(RunOfAnotherUser, SeesTheRunsOfRoot)
{
    // Changing to another user takes root's rights.
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can start a run as another user";
    }
    // Another user reaches the tree, and the first run stays on one thread while the child is forked.
    chmod(tree.path().c_str(), 0755);
    // A forked child has just the thread that called fork: a lock held by another thread at that
    // moment would stay held in the child for good.
    engine.setWorkers(1, false);

    const auto outcome = runDuringFirst([&] {
        AsUnprivilegedUser([&] {
            RecordingUserInterface userUi;
            userUi.folderA = tree.path(GetParam().secondA);
            userUi.folderB = tree.path(GetParam().secondB);
            PosixFileServices userFiles;
            SyncEngine userEngine(userUi, userFiles);
            EXPECT_FALSE(userEngine.SyncFolders(UpdateBFromA).started);
            EXPECT_EQ(userUi.warnings, Lines{refusal('B')});
        });
        // A mere sign that the hook was reached; the refusal is checked inside the child's
        // function.
        return RunOutcome{};
    });

    EXPECT_TRUE(outcome);
}

// The test expects the refusal on side B whatever the case says, so a case refused on A would need
// a change there too.
INSTANTIATE_TEST_SUITE_P(Case, RunOfAnotherUser,
                         testing::Values(NestedRun{"WriteInside", "in", "W", "in2", "W/sub", "B"}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(EngineFixture, RegistrationLeftByADeadRunStandsInNoOnesWay)
{
    const std::string registry = RunRegistry().location();
    if (registry.empty()) {
        GTEST_SKIP() << "no folder here where runs can register";
    }
    tree.build({"A/a.txt", "B/sub/"});
    const pid_t dead = fork();
    if (dead == 0) {
        // Ends as a killed run would, its hold on B never let go.
        PosixFileServices deadFiles;
        const auto hold = deadFiles.holdFolder(deadFiles.openFolder(tree.path("B")), true);
        // _exit runs no destructors, so `hold` is not released by its own code. The status tells
        // the parent whether the folder was held at all.
        _exit(hold ? 0 : 1);
    }
    int status = 0;
    // Waiting also frees the process number: until then the dead child would still count as an
    // existing process.
    ASSERT_EQ(waitpid(dead, &status, 0), dead);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // A registration's name holds its run's process number.
    const std::string deadRegistration = "dossaro-run-" + std::to_string(dead) + "-";
    // Without this, the last check would pass even if nothing had been left behind.
    ASSERT_TRUE(registered(registry, deadRegistration));
    // Inside the B that the dead run held: were that run alive, this one would be refused.
    ui.folderB = tree.path("B/sub");

    const RunOutcome outcome = engine.SyncFolders(UpdateBFromA);

    EXPECT_TRUE(outcome.started);
    EXPECT_EQ(tree.readFile("B/sub/a.txt"), "A/a.txt");
    EXPECT_FALSE(registered(registry, deadRegistration)) << "removed by the next run of its user";
}
