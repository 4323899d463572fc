#include "tests/engine/FaultyFileServices.h"
#include "tests/support/EngineFixture.h"

#include <unistd.h>

#include <atomic>
#include <set>

namespace {

// B holds an old version of one file and lacks another; A has both, newer.
class CrashSafetyTest : public EngineFixture {
protected:
    CrashSafetyTest()
    {
        // One thread: the faults and the log are not made for several.
        faultyEngine.setWorkers(1, false);
        tree.writeFile("A/new.txt", "new file");
        tree.writeFile("A/doc.txt", "version 2");
        tree.writeFile("B/doc.txt", "version 1");
        tree.setLastWrite("B/doc.txt", LocalTime(2020, 1, 1));
    }

    void expectOldTargetIntact()
    {
        EXPECT_EQ(tree.readFile("B/doc.txt"), "version 1");
        EXPECT_FALSE(tree.exists("B/new.txt"));
    }

    // A run with sound services puts everything right and leaves nothing behind.
    void expectNextRunRepairs()
    {
        engine.SyncFolders(SynchroniseBoth, chosenA, chosenB);
        EXPECT_EQ(ui.journal, (Lines{"Fichier doc.txt mis à jour dans B car était plus récent dans A.",
                                     "Fichier new.txt copié dans B car il n'existait pas."}));
        EXPECT_EQ(tree.listing("B"), (Lines{"doc.txt", "new.txt"}));
        EXPECT_EQ(tree.readFile("B/doc.txt"), "version 2");
        EXPECT_EQ(tree.listing("A"), (Lines{"doc.txt", "new.txt"}));
    }

    FaultyFileServices faulty{files};
    SyncEngine faultyEngine{ui, faulty};
};

} // namespace

TEST_F(CrashSafetyTest, FlushesBeforePublishingAndPublishesTheFirstPassBeforeTheSecond)
{
    tree.writeFile("B/only-in-b.txt", "b");

    faultyEngine.SyncFolders(SynchroniseBoth, chosenA, chosenB);

    EXPECT_EQ(faulty.log, (Lines{"stage doc.txt", "stage new.txt", "flush", "flushed", "publish doc.txt",
                                 "publish new.txt", "flush", "flushed", "stage only-in-b.txt", "flush", "flushed",
                                 "publish only-in-b.txt", "flush", "flushed"}));
}

TEST_F(CrashSafetyTest, NextBatchIsStagedWhileOneIsFlushedAndEachIsPublishedOnlyOnceFlushed)
{
    // More folders than a batch may hold open: at least two batches.
    for (int folder = 0; folder < 300; ++folder) {
        tree.writeFile("A/d" + std::to_string(1000 + folder) + "/f" + std::to_string(folder), "f");
    }
    const int copies = 2 + 300; // the two files every case has, and one in each folder
    // The first flush ends only once every copy is staged, or after five seconds when the pass waits for it:
    // neither the flush thread's start-up time nor the machine's speed can decide the outcome.
    std::atomic<int> stages = 0;
    bool firstFlush = true;
    bool allStagedBeforeTheFirstFlushEnded = false;
    faulty.onStage = [&stages] {
        ++stages;
    };
    faulty.onFlush = [&] {
        for (int wait = 0; firstFlush && wait < 500 && stages < copies; ++wait) {
            usleep(10'000);
        }
        allStagedBeforeTheFirstFlushEnded = allStagedBeforeTheFirstFlushEnded || (firstFlush && stages == copies);
        firstFlush = false;
    };

    faultyEngine.SyncFolders(UpdateBFromA, chosenA, chosenB);

    EXPECT_EQ(ui.journal.size(), 2u + 2 * 300) << "a line for each copy and each folder made";
    std::set<std::string> staged;
    std::set<std::string> durable;
    for (const std::string& step : faulty.log) {
        if (step.starts_with("stage ")) {
            staged.insert(step.substr(6));
        } else if (step == "flushed") {
            durable.merge(staged);
        } else if (step.starts_with("publish ")) {
            EXPECT_TRUE(durable.contains(step.substr(8))) << step << " before its flush ended";
        }
    }
    EXPECT_TRUE(allStagedBeforeTheFirstFlushEnded);
}

struct Fault {
    bool FaultyFileServices::*fault;
    Lines journal;
    std::string status;
};

class FailingStep : public CrashSafetyTest, public testing::WithParamInterface<Fault> {};

TEST_P(FailingStep, LeavesTheOldTargetAndNoTemporaryAndSaysSo)
{
    faulty.*GetParam().fault = true;

    faultyEngine.SyncFolders(UpdateBFromA, chosenA, chosenB);

    EXPECT_EQ(ui.journal, GetParam().journal);
    EXPECT_EQ(ui.statuses, Lines{GetParam().status});
    expectOldTargetIntact();
    EXPECT_EQ(tree.listing("B"), Lines{"doc.txt"});
    expectNextRunRepairs();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailingStep,
    testing::Values(
        // A full drive stops the pass: the second file is not tried.
        Fault{&FaultyFileServices::failWrites,
              {"Plus de place sur B : 2 fichiers (17 octets) n'ont pas été copiés."},
              "Mise à jour de B interrompue : plus de place sur B, 2 fichiers (17 octets) non copiés."},
        Fault{&FaultyFileServices::failFlushes,
              {"Échec de la copie du fichier doc.txt dans B : Input/output error.",
               "Échec de la copie du fichier new.txt dans B : Input/output error."},
              "Mise à jour de B terminée. 2 échec(s), voir le journal."}));

struct SpaceAnswer {
    const char* label;
    FreeSpace answer;
    Lines journal;
    std::string status;
};

void PrintTo(const SpaceAnswer& row, std::ostream* out)
{
    *out << row.label;
}

class SpaceAfterAnError : public CrashSafetyTest, public testing::WithParamInterface<SpaceAnswer> {};

// An I/O error may mean the drive went away: only a drive that answers no more ends the run. One that tells no
// size (some FUSE drivers, shares) answers: each copy fails on its own, and no free space is claimed for it.
TEST_P(SpaceAfterAnError, OnlyADriveThatAnswersNoMoreIsGone)
{
    faulty.failFlushes = true;
    faulty.freeSpaceAnswer = GetParam().answer;

    const RunOutcome outcome = faultyEngine.SyncFolders(UpdateBFromA, chosenA, chosenB);

    EXPECT_EQ(ui.journal, GetParam().journal);
    EXPECT_EQ(ui.statuses, Lines{GetParam().status});
    ASSERT_EQ(outcome.passes.size(), 1u);
    EXPECT_EQ(outcome.passes[0].freeSpace, GetParam().answer.bytes);
    expectOldTargetIntact();
}

const Lines flushFailures{"Échec de la copie du fichier doc.txt dans B : Input/output error.",
                          "Échec de la copie du fichier new.txt dans B : Input/output error."};

INSTANTIATE_TEST_SUITE_P(
    Answers, SpaceAfterAnError,
    testing::Values(
        SpaceAnswer{"SizeUnknown", {}, flushFailures, "Mise à jour de B terminée. 2 échec(s), voir le journal."},
        SpaceAnswer{
            "SizeKnown", {.bytes = 5000}, flushFailures, "Mise à jour de B terminée. 2 échec(s), voir le journal."},
        SpaceAnswer{"DriveGone",
                    {.driveGone = true},
                    {"Le lecteur de B n'est plus accessible : 2 fichiers n'ont pas été copiés."},
                    "Mise à jour de B interrompue : lecteur débranché, 2 fichiers non copiés."}),
    [](const auto& info) { return info.param.label; });

TEST_F(CrashSafetyTest, KillBetweenStagingAndPublishingLeavesOnlyTheStagingFolderWhichTheNextRunEmpties)
{
    faulty.onFlush = [] {
        _exit(3);
    };

    EXPECT_EXIT(faultyEngine.SyncFolders(UpdateBFromA, chosenA, chosenB), testing::ExitedWithCode(3), "");

    expectOldTargetIntact();
    const Lines left = tree.listing("B");
    ASSERT_EQ(left.size(), 4u);
    EXPECT_EQ(left[0], ".dossaro-staging/");
    for (const std::string& staged : {left[1], left[2]}) {
        EXPECT_TRUE(staged.starts_with(".dossaro-staging/" + StagingName::thisHost() + ".")) << staged;
    }
    EXPECT_EQ(left[3], "doc.txt");
    expectNextRunRepairs();
}
