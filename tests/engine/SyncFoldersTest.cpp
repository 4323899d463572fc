#include "tests/engine/MemoryEngineFixture.h"
#include "tests/support/MemoryPairStore.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

namespace {

struct ModeCase {
    SyncMode mode;
    Lines journal;
    const char* status;
    const char* interruptedStatus;
};

// One file newer under A, another newer under B.
class SyncModes : public MemoryEngineFixture, public testing::WithParamInterface<ModeCase> {
protected:
    SyncModes()
    {
        tree.build({"A/a.txt", "A/b.txt", "B/a.txt", "B/b.txt"});
        tree.setLastWrite("A/a.txt", LocalTime(2022, 1, 2));
        tree.setLastWrite("B/a.txt", LocalTime(2022, 1, 1));
        tree.setLastWrite("A/b.txt", LocalTime(2022, 1, 1));
        tree.setLastWrite("B/b.txt", LocalTime(2022, 1, 2));
    }
};

// Reads the tree until told to fail, as a disk pulled out mid-run would.
class FailingLookUps : public MemoryFileServices {
public:
    using MemoryFileServices::MemoryFileServices;

    FileInfo lookUp(const FolderHandle& folder, const std::string& name) override
    {
        if (fail) {
            throw std::runtime_error("disque arraché");
        }
        return MemoryFileServices::lookUp(folder, name);
    }
    bool fail = true;
};

// A drive without a trash: the versions replaced below a chosen folder go to a folder of its own.
class KeepingVersionsInAFolder : public MemoryFileServices {
public:
    explicit KeepingVersionsInAFolder(MemoryTree& tree)
        : MemoryFileServices(tree)
        , tree(tree)
    {
    }

    std::string versionsFolderBelow(const FolderHandle& top) override
    {
        for (const char* side : {"A", "B"}) {
            const std::string path = tree.path(side);
            const auto kept = tree.keptVersions();
            const bool keptBelow = std::any_of(
                kept.begin(), kept.end(), [&](const auto& version) { return version.path.starts_with(path + "/"); });
            if (keptBelow && openFolder(path)->id == top->id) {
                return "/.dossaro-versions/2026-12-16 22-10-00";
            }
        }
        return {};
    }

private:
    MemoryTree& tree;
};

} // namespace

TEST_P(SyncModes, RunsThePassesOfTheModeAndReportsCompletion)
{
    const RunOutcome outcome = engine.SyncFolders(GetParam().mode, chosenA, chosenB);

    EXPECT_TRUE(outcome.started);
    EXPECT_EQ(outcome.refusal, "");
    EXPECT_EQ(ui.journal, GetParam().journal);
    EXPECT_EQ(ui.statuses, Lines{GetParam().status});
    EXPECT_FALSE(ui.busy);
}

TEST_P(SyncModes, ErrorThatCutsTheRunShortIsNotShownAsCompletion)
{
    FailingLookUps failing(tree);
    SyncEngine failingEngine(ui, failing);

    const RunOutcome outcome = failingEngine.SyncFolders(GetParam().mode, chosenA, chosenB);

    EXPECT_TRUE(outcome.interrupted);
    EXPECT_EQ(ui.journal, Lines{"Erreur : disque arraché"});
    EXPECT_EQ(ui.statuses, Lines{GetParam().interruptedStatus});
    // The second pass of a synchronisation does not start after the first one failed.
    EXPECT_EQ(ui.calls, (Lines{"clearJournal", "busy on", "showJournal", "busy off"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, SyncModes,
                         testing::Values(ModeCase{UpdateBFromA,
                                                  {"Fichier a.txt mis à jour dans B car était plus récent dans A."},
                                                  "Mise à jour de B terminée.",
                                                  "Mise à jour de B interrompue."},
                                         ModeCase{UpdateAFromB,
                                                  {"Fichier b.txt mis à jour dans A car était plus récent dans B."},
                                                  "Mise à jour de A terminée.",
                                                  "Mise à jour de A interrompue."},
                                         ModeCase{SynchroniseBoth,
                                                  {"Fichier a.txt mis à jour dans B car était plus récent dans A.",
                                                   "Fichier b.txt mis à jour dans A car était plus récent dans B."},
                                                  "Synchronisation terminée.",
                                                  "Synchronisation interrompue."}));

struct OpensCase {
    const char* what;
    SyncMode mode;
    // The chosen target of the first pass is not there yet: the run makes it, and a second pass reads it.
    bool targetMissing;
    const char* copied; // a file the first run copies
};

// The folder a run holds is the one it reads and writes only if it opens it once, and hands that down.
class ChosenFolderOpens : public MemoryEngineFixture, public testing::WithParamInterface<OpensCase> {};

TEST_P(ChosenFolderOpens, EachRunOpensEachChosenFolderOnce)
{
    const OpensCase& c = GetParam();
    MemoryPairStore store;
    engine.setPairStore(&store, true);
    tree.build({"A/a.txt", "A/sub/b.txt", "B/c.txt", "B/sub/d.txt"});
    if (c.targetMissing) {
        (c.mode == UpdateAFromB ? chosenA : chosenB) = tree.path("made");
    }
    // The second run also finds the pair in its memory and checks that no folder it writes into was emptied.
    for (const int run : {1, 2}) {
        const std::size_t opensA = files.opensOf(chosenA);
        const std::size_t opensB = files.opensOf(chosenB);

        const RunOutcome outcome = engine.SyncFolders(c.mode, chosenA, chosenB);

        ASSERT_TRUE(outcome.started && !outcome.interrupted) << "run " << run;
        EXPECT_EQ(files.opensOf(chosenA) - opensA, 1u) << "run " << run;
        EXPECT_EQ(files.opensOf(chosenB) - opensB, 1u) << "run " << run;
    }
    EXPECT_TRUE(tree.exists(c.copied));
}

INSTANTIATE_TEST_SUITE_P(Cases, ChosenFolderOpens,
                         testing::Values(OpensCase{"BFromA", UpdateBFromA, false, "B/sub/b.txt"},
                                         OpensCase{"AFromB", UpdateAFromB, false, "A/sub/d.txt"},
                                         OpensCase{"Both", SynchroniseBoth, false, "A/sub/d.txt"},
                                         OpensCase{"BFromAIntoNewFolder", UpdateBFromA, true, "made/sub/b.txt"},
                                         OpensCase{"AFromBIntoNewFolder", UpdateAFromB, true, "made/sub/d.txt"},
                                         OpensCase{"BothWithNewFolder", SynchroniseBoth, true, "made/sub/b.txt"}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(MemoryEngineFixture, SideWithoutFolderIsRefusedAndNothingElseHappens)
{
    struct Case {
        std::string folderA;
        std::string folderB;
        const char* warning;
    };
    for (const Case& c :
         {Case{"", "", "Répertoire A non choisi."}, Case{"", tree.path("B"), "Répertoire A non choisi."},
          Case{tree.path("A"), "", "Répertoire B non choisi."}}) {
        RecordingUserInterface refusing;
        refusing.journal = {"line of the previous run"};
        SyncEngine refusingEngine(refusing, files);

        const RunOutcome outcome = refusingEngine.SyncFolders(SynchroniseBoth, c.folderA, c.folderB);

        EXPECT_FALSE(outcome.started);
        EXPECT_EQ(outcome.refusal, c.warning);
        EXPECT_EQ(refusing.journal, Lines{"line of the previous run"});
        EXPECT_TRUE(refusing.calls.empty());
        EXPECT_TRUE(refusing.statuses.empty());
    }
}

struct OverlapCase {
    const char* what;
    std::string folderA; // as the user gave it
    std::string folderB;
    FolderOverlap overlap;
    const char* refusal; // without the path of the inner folder, or of B for one folder
    // A side not there yet cannot be the first source: the modes where it is a target.
    std::vector<SyncMode> modes{UpdateBFromA, UpdateAFromB, SynchroniseBoth};
};

// A folder with itself, or with one inside it, would be said up to date while nothing is kept anywhere else, or
// be copied into itself: the folders are compared as the system finds them, not as they are spelt.
class OverlappingFolders : public MemoryEngineFixture, public testing::WithParamInterface<OverlapCase> {};

TEST_P(OverlappingFolders, AreRefusedBeforeAnythingIsWritten)
{
    const OverlapCase& c = GetParam();
    tree.build({"x/Photos/a.jpg", "x/Photos/old/b.jpg", "x/Photos2/c.jpg"});
    const Lines before = tree.listing();
    for (const SyncMode mode : c.modes) {
        RecordingUserInterface refusing;
        SyncEngine refusingEngine(refusing, files);

        const RunOutcome outcome = refusingEngine.SyncFolders(mode, c.folderA, c.folderB);

        EXPECT_FALSE(outcome.started) << mode;
        EXPECT_EQ(outcome.overlap, c.overlap) << mode;
        const std::string& inner = c.overlap == FolderOverlap::AInsideB ? c.folderA : c.folderB;
        EXPECT_EQ(outcome.refusal, std::string(c.refusal) + inner) << mode;
        EXPECT_TRUE(refusing.calls.empty()) << mode;
        EXPECT_TRUE(refusing.statuses.empty()) << mode;
        EXPECT_EQ(tree.listing(), before) << mode;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OverlappingFolders,
                         testing::Values(OverlapCase{"SameFolderThroughDotDot", "/x/Photos", "/x/Photos/old/..",
                                                     FolderOverlap::SameFolder, "A et B sont le même répertoire : "},
                                         OverlapCase{"SameFolderWithDotsAndSeparators", "/x/./Photos/", "//x/Photos",
                                                     FolderOverlap::SameFolder, "A et B sont le même répertoire : "},
                                         OverlapCase{"BInsideA", "/x/Photos", "/x/Photos/old", FolderOverlap::BInsideA,
                                                     "B est à l'intérieur de A : "},
                                         OverlapCase{"BInsideAThroughDotDot", "/x/Photos2/../Photos", "/x/Photos/old",
                                                     FolderOverlap::BInsideA, "B est à l'intérieur de A : "},
                                         OverlapCase{"MissingBInsideA",
                                                     "/x/Photos",
                                                     "/x/Photos/backup/2026",
                                                     FolderOverlap::BInsideA,
                                                     "B est à l'intérieur de A : ",
                                                     {UpdateBFromA, SynchroniseBoth}},
                                         OverlapCase{"MissingBInsideTheTop",
                                                     "/",
                                                     "/backup",
                                                     FolderOverlap::BInsideA,
                                                     "B est à l'intérieur de A : ",
                                                     {UpdateBFromA, SynchroniseBoth}},
                                         OverlapCase{"AInsideB", "/x/Photos/old", "/x/Photos", FolderOverlap::AInsideB,
                                                     "A est à l'intérieur de B : "},
                                         OverlapCase{"MissingAInsideB",
                                                     "/x/Photos/old/../new",
                                                     "/x",
                                                     FolderOverlap::AInsideB,
                                                     "A est à l'intérieur de B : ",
                                                     {UpdateAFromB}}),
                         [](const auto& info) { return std::string(info.param.what); });

// A shared beginning of their names puts no folder inside the other.
TEST_F(MemoryEngineFixture, SiblingsWhoseNamesShareABeginningAreSynchronised)
{
    tree.build({"x/Photos/a.jpg", "x/Photos2/c.jpg", "x/Photo/d.jpg"});
    for (const auto& [folderA, folderB] : {std::pair{"/x/Photos", "/x/Photos2"}, std::pair{"/x/Photos", "/x/Photo"}}) {
        const RunOutcome outcome = engine.SyncFolders(SynchroniseBoth, folderA, folderB);

        EXPECT_TRUE(outcome.started) << folderB;
        EXPECT_EQ(outcome.overlap, FolderOverlap::None) << folderB;
    }
    EXPECT_TRUE(tree.exists("x/Photos2/a.jpg"));
    EXPECT_TRUE(tree.exists("x/Photo/c.jpg"));
}

// The first source must be there; a missing target is made, unless the front wants its targets to exist.
TEST_F(MemoryEngineFixture, ChosenFolderNotFoundIsRefusedWhereItMustExist)
{
    tree.build({"A/a.txt", "B/b.txt", "file"});
    struct Case {
        SyncMode mode;
        const char* A;
        const char* B;
        bool targetsMustExist;
        char refusedFor; // 0: the run goes on
    };
    std::size_t made = 0;
    for (const Case& c : {
             Case{UpdateBFromA, "gone", "B", false, 'A'},
             Case{UpdateAFromB, "A", "gone", false, 'B'},
             Case{SynchroniseBoth, "gone", "B", false, 'A'},
             Case{UpdateBFromA, "file", "B", false, 'A'},
             Case{UpdateBFromA, "A", "gone", false, 0},
             Case{SynchroniseBoth, "A", "gone", false, 0},
             Case{UpdateBFromA, "A", "gone", true, 'B'},
             Case{UpdateAFromB, "gone", "B", true, 'A'},
         }) {
        RecordingUserInterface refusing;
        SyncEngine refusingEngine(refusing, files);
        refusingEngine.setTargetsMustExist(c.targetsMustExist);

        const RunOutcome outcome = refusingEngine.SyncFolders(c.mode, tree.path(c.A), tree.path(c.B));

        const std::string missing = c.refusedFor == 'A' ? c.A : c.B;
        const std::string shown = "mode " + std::to_string(c.mode) + " " + c.A + " " + c.B;
        EXPECT_EQ(outcome.started, c.refusedFor == 0) << shown;
        EXPECT_EQ(outcome.missingFolder, c.refusedFor) << shown;
        EXPECT_EQ(outcome.refusal, c.refusedFor == 0 ? ""
                                                     : "Répertoire " + std::string(1, c.refusedFor) +
                                                           " introuvable : " + tree.path(missing))
            << shown;
        EXPECT_EQ(tree.exists("gone"), c.refusedFor == 0) << shown;
        if (c.refusedFor != 0) {
            EXPECT_TRUE(refusing.calls.empty()) << shown;
        }
        if (tree.exists("gone")) {
            tree.rename("gone", "made" + std::to_string(++made));
        }
    }
}

// Other runs could not see it, so it could write where they work: it does not start, and a run that could
// not register the target it made stops before writing into it.
TEST_F(MemoryEngineFixture, RunThatCannotRegisterWritesNothing)
{
    tree.build({"A/a.txt"});
    const std::string refusal =
        "Impossible d'enregistrer la synchronisation : " + std::generic_category().message(ENOSPC) + ".";
    tree.registryFailure = ENOSPC;

    const RunOutcome refused = engine.SyncFolders(UpdateBFromA, chosenA, chosenB);

    EXPECT_FALSE(refused.started);
    EXPECT_EQ(refused.refusal, refusal);
    EXPECT_TRUE(ui.calls.empty());
    EXPECT_TRUE(tree.listing("B").empty());

    tree.registryFailure = 0;
    ui.onProgress = [&](const PassProgress&) {
        tree.registryFailure = ENOSPC;
    };
    const RunOutcome stopped = engine.SyncFolders(UpdateBFromA, chosenA, tree.path("new"));

    EXPECT_TRUE(stopped.interrupted);
    EXPECT_EQ(ui.journal, Lines{"Erreur : " + refusal});
    EXPECT_FALSE(tree.exists("new/a.txt"));
}

TEST_F(MemoryEngineFixture, SynchronisationClearsTheJournalOnceAndShowsItForEachPass)
{
    tree.build({"A/one", "B/two"});
    std::size_t reportsWhileIdle = 0;
    std::size_t reports = 0;
    ui.onProgress = [&](const PassProgress&) {
        ++reports;
        reportsWhileIdle += ui.busy ? 0 : 1;
    };

    engine.SyncFolders(SynchroniseBoth, chosenA, chosenB);

    EXPECT_EQ(ui.calls, (Lines{"clearJournal", "busy on", "showJournal", "showJournal", "busy off"}));
    // One per file found, one per file handled and one once the last lines are out: A holds one file,
    // then B holds two.
    EXPECT_EQ(reports, 3u + 5u);
    EXPECT_EQ(reportsWhileIdle, 0u);
}

TEST_P(SyncModes, SaysOnceAPassWhereVersionsWentOnADriveWithoutATrash)
{
    KeepingVersionsInAFolder keeping(tree);
    SyncEngine keepingEngine(ui, keeping);

    keepingEngine.SyncFolders(GetParam().mode, chosenA, chosenB);

    Lines said;
    for (const std::string& line : ui.journal) {
        if (line.starts_with("Versions remplacées")) {
            said.push_back(line);
        }
    }
    const std::string inA = "Versions remplacées gardées dans " + chosenA +
                            "/.dossaro-versions/2026-12-16 22-10-00 (ce lecteur n'a pas de corbeille).";
    const std::string inB = "Versions remplacées gardées dans " + chosenB +
                            "/.dossaro-versions/2026-12-16 22-10-00 (ce lecteur n'a pas de corbeille).";
    const std::map<SyncMode, Lines> expected{
        {UpdateBFromA, {inB}}, {UpdateAFromB, {inA}}, {SynchroniseBoth, {inB, inA}}};
    EXPECT_EQ(said, expected.at(GetParam().mode));
}
