/*
 * Runs the engine several times over an in-memory tree with a store that carries what it knew of a
 * pair from one run to the next. A typical test calls syncedFiles to bring both sides level and
 * fill the store, changes files or times on one side or both, then calls run and reads the
 * journal, the outcome and the tree. The conflict suites also play the same edits on a second tree
 * with an engine that has no store, to show that the memory adds lines but does not change which
 * file wins. Later tests cover folder spellings, damaged memory, emptied folders and shifted
 * clocks.
 */
#include "engine/DryRunFileServices.h"
#include "tests/engine/MemoryEngineFixture.h"
#include "tests/support/MemoryPairStore.h"

#include <algorithm>
#include <ostream>

namespace {

constexpr std::int64_t hour = 3600;

// A negative number of seconds gives an earlier time; the nanoseconds stay as they are.
FileTime later(FileTime time, std::int64_t seconds)
{
    return {time.seconds + seconds, time.nanoseconds};
}

// A tree with a memory of its pair, run after run.
class RememberedPair : public MemoryEngineFixture {
protected:
    // The store is a member of this class and the engine comes from the base, so the store is
    // constructed after the engine and destroyed before it. It can therefore only be handed over
    // here, in the body.
    RememberedPair() { engine.setPairStore(&store, true); }

    RunOutcome run(SyncMode mode)
    {
        // The recordings are emptied first, so that checks after a call see that run alone. The
        // journal and lines are read by the same index in ConflictCases and must be cleared
        // together. The chosen folders are read at each call, so a test may change them between
        // runs.
        ui.journal.clear();
        ui.lines.clear();
        ui.statuses.clear();
        return engine.SyncFolders(mode, chosenA, chosenB);
    }

    Lines linesStartingWith(const std::string& start) const
    {
        // Keeps the journal's order and repeats, so a comparison with the result also catches a
        // line told twice.
        Lines found;
        std::copy_if(ui.journal.begin(), ui.journal.end(), std::back_inserter(found),
                     [&](const std::string& line) { return line.starts_with(start); });
        return found;
    }

    // Two files of one content and time on both sides, known to the memory.
    void syncedFiles(std::initializer_list<std::string> names)
    {
        // The files go to A and B of the tree whatever spelling chosenA and chosenB have, so a
        // test that changes those must keep them pointing there.
        for (const std::string& name : names) {
            tree.writeFile("A/" + name, "first version of " + name);
            tree.writeFile("B/" + name, "first version of " + name);
            tree.setLastWrite("A/" + name, LocalTime(2026, 3, 1));
            tree.setLastWrite("B/" + name, LocalTime(2026, 3, 1));
        }
        // Both sides are already alike; this run is there to commit their state to the store. Each
        // call makes one such commit.
        run(SynchroniseBoth);
    }

    // Outlives the single runs, which is what makes one run's state the next one's memory.
    MemoryPairStore store;
};

struct BothEdited {
    const char* what;
    SyncMode mode;
    std::string contentA;
    std::string contentB;
    // Negative when B's edit is the later one.
    std::int64_t aLaterThanB; // seconds
    // The whole lines expected, in order; empty when the edits make no conflict.
    Lines conflicts;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing case would be shown as the bytes of the struct.
void PrintTo(const BothEdited& edit, std::ostream* out)
{
    *out << edit.what;
}

class ConflictCases : public RememberedPair, public testing::WithParamInterface<BothEdited> {};

// A conflict is said once, after the usual line; the result is what the rules make of it without memory.
TEST_P(ConflictCases, SaidOnceAndTheResultIsTheRulesOwn)
{
    syncedFiles({"doc.txt"});
    // A month after the time syncedFiles gives, so that both sides differ from the memory even
    // when A is moved back by 60 seconds.
    const FileTime edit = LocalTime(2026, 4, 1);
    tree.writeFile("A/doc.txt", GetParam().contentA);
    tree.writeFile("B/doc.txt", GetParam().contentB);
    tree.setLastWrite("A/doc.txt", later(edit, GetParam().aLaterThanB));
    tree.setLastWrite("B/doc.txt", edit);

    // The reference tree gets the edited contents and times before the run under test, which will
    // change them. Its engine has no store, so its result is that of the rules alone.
    MemoryTree plain;
    plain.build({"A/", "B/"});
    for (const char* path : {"A/doc.txt", "B/doc.txt"}) {
        plain.writeFile(path, tree.readFile(path));
        plain.setLastWrite(path, tree.lastWrite(path));
    }
    RecordingUserInterface plainUi;
    MemoryFileServices plainFiles(plain);
    SyncEngine(plainUi, plainFiles).SyncFolders(GetParam().mode, plain.path("A"), plain.path("B"));

    const RunOutcome outcome = run(GetParam().mode);

    // Both edits count as changes since the last run, but equal contents leave nothing to choose
    // between: that case expects no line and a count of zero.
    EXPECT_EQ(linesStartingWith("Conflit"), GetParam().conflicts);
    EXPECT_EQ(outcome.conflicts, GetParam().conflicts.size());
    EXPECT_EQ(outcome.failures, 0u);
    for (const char* path : {"A/doc.txt", "B/doc.txt"}) {
        EXPECT_EQ(tree.readFile(path), plain.readFile(path)) << path;
    }
    if (!GetParam().conflicts.empty()) {
        const auto conflict = std::find(ui.journal.begin(), ui.journal.end(), GetParam().conflicts.front());
        // The line before the conflict is read next, so the conflict must not be the first one.
        ASSERT_NE(conflict, ui.journal.begin());
        EXPECT_TRUE(conflict[-1].starts_with("Fichier doc.txt mis à jour dans ")) << conflict[-1];
        // The journal and the detailed lines run in parallel: a line's index in one is its index
        // in the other.
        EXPECT_TRUE(ui.lines[conflict - ui.journal.begin()].isConflict);
        EXPECT_TRUE(ui.statuses.back().ends_with(" 1 conflit(s).")) << ui.statuses.back();
    }
}

// Told when A wins: the version that lost is the one in the trash.
const std::string conflictInB = "Conflit : le fichier doc.txt a été modifié dans A et dans B depuis la dernière "
                                "synchronisation ; la version de B est dans la corbeille.";
const std::string conflictInA = "Conflit : le fichier doc.txt a été modifié dans A et dans B depuis la dernière "
                                "synchronisation ; la version de A est dans la corbeille.";

// With A 60 seconds later, B's version is replaced and the line names B; at -60 it is the other
// way round. The two texts "A's edit" and "B's edit" have the same length, so their size does not
// tell them apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConflictCases,
    testing::Values(
        BothEdited{"both edited, A later", SynchroniseBoth, "A's edit", "B's edit", 60, {conflictInB}},
        BothEdited{"both edited, B later", SynchroniseBoth, "A's edit", "B's edit", -60, {conflictInA}},
        BothEdited{"target edited, one-way run replaces it", UpdateBFromA, "A's edit", "B's edit", 60, {conflictInB}},
        BothEdited{"both edited alike", SynchroniseBoth, "same edit", "same edit", 60, {}}));

struct PlacedConflict {
    const char* what;
    SyncMode mode;
    std::int64_t aLaterThanB; // seconds
    std::string ending;       // how the line of the run ends
    std::string endingAhead;  // how the line of a dry run before it ends
};

void PrintTo(const PlacedConflict& conflict, std::ostream* out)
{
    *out << conflict.what;
}

class ConflictPaths : public RememberedPair, public testing::WithParamInterface<PlacedConflict> {};

// Beside a file of the same name at the top, a conflict below names its file by its path: the name alone
// would leave the reader to guess which of the two. A dry run before the run (the windows' confirmation box)
// tells what the run will do: nothing is in the trash yet.
TEST_P(ConflictPaths, NameTheFileByItsPathAndTellWhatADryRunWillDo)
{
    // Only the file in Recettes is edited afterwards; the one at the top is there to make its bare
    // name ambiguous.
    syncedFiles({"tarte.txt", "Recettes/tarte.txt"});
    tree.writeFile("A/Recettes/tarte.txt", "A's edit");
    // Longer than A's edit, so that the versions also differ in size in the case where their times
    // are one second apart.
    tree.writeFile("B/Recettes/tarte.txt", "B's longer edit");
    tree.setLastWrite("A/Recettes/tarte.txt", later(LocalTime(2026, 4, 1), GetParam().aLaterThanB));
    tree.setLastWrite("B/Recettes/tarte.txt", LocalTime(2026, 4, 1));
    const std::string start = "Conflit : le fichier Recettes/tarte.txt a été modifié dans A et dans B depuis la "
                              "dernière synchronisation ; ";
    // Works on the same tree and the same store as the real run below. That run must still meet
    // the conflict, so the rehearsal may neither change the files nor record the edits as known.
    DryRunFileServices dryFiles(std::make_unique<MemoryFileServices>(tree));
    SyncEngine dryEngine(ui, dryFiles);
    dryEngine.setPairStore(&store, false);

    // The dry engine is not called through run, so the journal of syncedFiles has to be cleared
    // here.
    ui.journal.clear();
    dryEngine.SyncFolders(GetParam().mode, chosenA, chosenB);
    EXPECT_EQ(linesStartingWith("Conflit"), Lines{start + GetParam().endingAhead}) << "dry run";

    run(GetParam().mode);
    EXPECT_EQ(linesStartingWith("Conflit"), Lines{start + GetParam().ending}) << "run";
}

// An update of B with A 60 seconds later replaces B's version. With A 60 seconds earlier it
// replaces nothing, and the line says A's was not copied. One second apart counts as the same
// moment, so neither side wins even when synchronising both ways.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConflictPaths,
    testing::Values(PlacedConflict{"replaced", UpdateBFromA, 60, "la version de B est dans la corbeille.",
                                   "la version de B ira dans la corbeille."},
                    PlacedConflict{"not copied", UpdateBFromA, -60,
                                   "la version de A n'a pas été copiée car celle de B est plus récente.",
                                   "la version de A ne sera pas copiée car celle de B est plus récente."},
                    PlacedConflict{"same moment", SynchroniseBoth, 1,
                                   "aucune version n'a été remplacée car les deux datent du même instant ; modifiez "
                                   "celle à garder.",
                                   "aucune version ne sera remplacée car les deux datent du même instant ; modifiez "
                                   "celle à garder."}));

// One step of a pair's history: an edit of one side, or a run and the conflicts it tells.
struct Step {
    // Also the name of the folder the edit goes to: 'A' writes A/doc.txt.
    char side; // the side edited, 0 for a run
    std::string content{};
    std::int64_t at = 0; // seconds after the day of the edits
    SyncMode mode = SynchroniseBoth;
    // Only the part after the semicolon; play puts the common beginning in front.
    Lines conflicts{}; // how each conflict line ends
};

// Leaves mode and conflicts at their defaults, which play does not read for an edit.
Step edit(char side, std::string content, std::int64_t at)
{
    return {side, std::move(content), at};
}

Step runOf(SyncMode mode, Lines conflicts = {})
{
    return {0, "", 0, mode, std::move(conflicts)};
}

// The ends are the contents of doc.txt on each side after the last step.
struct History {
    const char* what;
    std::vector<Step> steps;
    std::string endA;
    std::string endB;
};

void PrintTo(const History& history, std::ostream* out)
{
    *out << history.what;
}

class ConflictHistories : public RememberedPair, public testing::WithParamInterface<History> {
protected:
    // Plays the steps after one synchronisation on `onTree`; the runs with memory check what they tell.
    void play(MemoryTree& onTree, SyncEngine& onEngine, bool checkLines)
    {
        for (const Step& step : GetParam().steps) {
            // An edit changes the tree directly and goes on to the next step, so several edits can
            // pile up before the engine sees them.
            if (step.side != 0) {
                const std::string path = std::string(1, step.side) + "/doc.txt";
                onTree.writeFile(path, step.content);
                onTree.setLastWrite(path, later(LocalTime(2026, 4, 1), step.at));
                continue;
            }
            // Cleared for each run, as a step lists the conflicts of its own run only. The engine
            // is called directly and not through run, because play also serves the engine without
            // memory.
            ui.journal.clear();
            const RunOutcome outcome = onEngine.SyncFolders(step.mode, onTree.path("A"), onTree.path("B"));
            if (checkLines) {
                Lines expected;
                for (const std::string& end : step.conflicts) {
                    expected.push_back("Conflit : le fichier doc.txt a été modifié dans A et dans B depuis la dernière "
                                       "synchronisation ; " +
                                       end);
                }
                // An empty list is checked as well: a run with no conflicts given must tell none.
                EXPECT_EQ(linesStartingWith("Conflit"), expected) << "run " << static_cast<int>(step.mode);
                EXPECT_EQ(outcome.conflicts, expected.size());
                EXPECT_EQ(outcome.failures, 0u);
            }
        }
    }
};

// Each conflict is told by every run that meets it, whatever one-way runs came between, and never where only
// one side moved; the files end as the rules alone would leave them.
TEST_P(ConflictHistories, EveryRunTellsTheConflictsItMeets)
{
    syncedFiles({"doc.txt"});
    play(tree, engine, true);

    // These files start with other contents than those of syncedFiles but with the same time. That
    // does not affect the comparison, because in each history both files end with the content of
    // one of its edits.
    MemoryTree plain;
    plain.build({"A/doc.txt", "B/doc.txt"});
    for (const char* path : {"A/doc.txt", "B/doc.txt"}) {
        plain.setLastWrite(path, LocalTime(2026, 3, 1));
    }
    MemoryFileServices plainFiles(plain);
    SyncEngine plainEngine(ui, plainFiles);
    // The lines are not checked here: without a store there is no last state to find a conflict
    // against.
    play(plain, plainEngine, false);

    EXPECT_EQ(tree.readFile("A/doc.txt"), GetParam().endA);
    EXPECT_EQ(tree.readFile("B/doc.txt"), GetParam().endB);
    for (const char* path : {"A/doc.txt", "B/doc.txt"}) {
        EXPECT_EQ(tree.readFile(path), plain.readFile(path)) << path;
    }
}

const std::string trashA = "la version de A est dans la corbeille.";
const std::string trashB = "la version de B est dans la corbeille.";
const std::string notCopiedA = "la version de A n'a pas été copiée car celle de B est plus récente.";
const std::string notCopiedB = "la version de B n'a pas été copiée car celle de A est plus récente.";
const std::string sameMoment =
    "aucune version n'a été remplacée car les deux datent du même instant ; modifiez celle à garder.";

// In the first history A1 is later than B1, so updating A from B copies nothing and tells the
// conflict. The conflict is still open, so the synchronisation tells it again as it replaces B,
// and the last run finds it settled. In the two-second history the edits at 600 and 601 count as
// one moment: three runs tell the conflict and leave both files alone. Only B2, at 700, gives a
// later side, which replaces A and ends it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConflictHistories,
    testing::Values(
        History{"update A finds A newer, then a synchronisation",
                {edit('A', "A1", 20), edit('B', "B1", 10), runOf(UpdateAFromB, {notCopiedB}),
                 runOf(SynchroniseBoth, {trashB}), runOf(SynchroniseBoth)},
                "A1",
                "A1"},
        History{"update B finds B newer, twice, then a synchronisation",
                {edit('A', "A1", 10), edit('B', "B1", 20), runOf(UpdateBFromA, {notCopiedA}),
                 runOf(UpdateBFromA, {notCopiedA}), runOf(SynchroniseBoth, {trashA})},
                "B1",
                "B1"},
        History{"one-way runs both ways between two synchronisations",
                {edit('A', "A1", 10), edit('B', "B1", 20), runOf(UpdateBFromA, {notCopiedA}),
                 runOf(UpdateAFromB, {trashA}), runOf(SynchroniseBoth)},
                "B1",
                "B1"},
        History{"a synchronisation tells its conflict once",
                {edit('A', "A1", 10), edit('B', "B1", 20), runOf(SynchroniseBoth, {trashA}), runOf(SynchroniseBoth)},
                "B1",
                "B1"},
        History{"both edits in one two-second step, until one side is edited again",
                {edit('A', "A's longer edit", 600), edit('B', "B1", 601), runOf(SynchroniseBoth, {sameMoment}),
                 runOf(UpdateBFromA, {sameMoment}), runOf(SynchroniseBoth, {sameMoment}), edit('B', "B2", 700),
                 runOf(SynchroniseBoth, {trashA}), runOf(SynchroniseBoth)},
                "B2",
                "B2"},
        History{"edits on one side only, one-way runs between",
                {edit('A', "A1", 10), runOf(UpdateAFromB), edit('A', "A2", 20), runOf(UpdateAFromB),
                 runOf(SynchroniseBoth), edit('B', "B1", 30), runOf(UpdateBFromA), runOf(SynchroniseBoth)},
                "B1",
                "B1"},
        History{"equal edits are no conflict",
                {edit('A', "same", 10), edit('B', "same", 20), runOf(UpdateBFromA), runOf(SynchroniseBoth)},
                "same",
                "same"}));

// Each spelling must lead to the tree's own A or B, because the files are written there directly.
struct Spellings {
    const char* what;
    std::string preparedA; // the folders of the run that prepares the conflict, in the tree
    std::string preparedB;
    std::string toldA; // those of the run that tells it
    std::string toldB;
};

void PrintTo(const Spellings& spellings, std::ostream* out)
{
    *out << spellings.what;
}

class SpellingCases : public RememberedPair, public testing::WithParamInterface<Spellings> {
protected:
    // Both sides edited since the files were synchronised under the prepared spellings, A later.
    void prepareConflict()
    {
        // Set before syncedFiles, whose run opens the memory under these spellings.
        chosenA = tree.path(GetParam().preparedA);
        chosenB = tree.path(GetParam().preparedB);
        syncedFiles({"doc.txt"});
        tree.writeFile("A/doc.txt", "A's edit");
        tree.writeFile("B/doc.txt", "B's edit");
        tree.setLastWrite("A/doc.txt", LocalTime(2026, 4, 2));
        tree.setLastWrite("B/doc.txt", LocalTime(2026, 4, 1));
    }
};

// However a folder is typed, its pair has one memory: a stale one under another spelling would tell no
// conflict, or a false one.
TEST_P(SpellingCases, ConflictPreparedUnderOneSpellingIsToldUnderAnother)
{
    prepareConflict();
    // Only the spelling changes between the two runs; the folders and the edited files are the
    // same.
    chosenA = tree.path(GetParam().toldA);
    chosenB = tree.path(GetParam().toldB);

    const RunOutcome outcome = run(SynchroniseBoth);

    EXPECT_EQ(linesStartingWith("Conflit"), Lines{conflictInB});
    EXPECT_EQ(outcome.conflicts, 1u);
    EXPECT_EQ(tree.readFile("B/doc.txt"), "A's edit");
    // Stops the test before the store's record is read through if no pair was opened. The paths in
    // it are the plain ones, with dots, parent steps and doubled or final separators gone.
    ASSERT_TRUE(store.openedWith);
    EXPECT_EQ(store.openedWith->pathA, tree.path("A"));
    EXPECT_EQ(store.openedWith->pathB, tree.path("B"));
}

TEST_P(SpellingCases, PairForgottenUnderAnotherSpellingIsForgotten)
{
    prepareConflict();

    // Forgets under the second spelling and then runs under the first. If the two led to different
    // memories, the old one would still be there and the run would tell a conflict.
    engine.forgetPair(tree.path(GetParam().toldA), tree.path(GetParam().toldB));
    chosenA = tree.path(GetParam().preparedA);
    chosenB = tree.path(GetParam().preparedB);
    const RunOutcome outcome = run(SynchroniseBoth);

    EXPECT_EQ(linesStartingWith("Conflit"), Lines{}) << "a first run";
    EXPECT_EQ(outcome.conflicts, 0u);
    // The later file wins with or without memory; what is lost with the memory is only the
    // knowledge that B had changed too.
    EXPECT_EQ(tree.readFile("B/doc.txt"), "A's edit");
}

INSTANTIATE_TEST_SUITE_P(Cases, SpellingCases,
                         testing::Values(Spellings{"dot at the end, then plain", "A/.", "B", "A", "B"},
                                         Spellings{"plain, then through the parent and with a separator at the end",
                                                   "A", "B", "A/../A", "B/"},
                                         Spellings{"plain, then through the other folder", "A", "B", "B/../A/.",
                                                   "A/./../B"},
                                         Spellings{"doubled separators, then plain", "A//", "./B", "A", "B"}));

// A target that is not there yet is remembered by its path, "." and ".." resolved: the one it has once the
// first run made it.
TEST_F(RememberedPair, TargetMadeByTheFirstRunKeepsItsMemory)
{
    tree.writeFile("A/doc.txt", "first version");
    // Nothing here makes a folder "new", so the path can only be resolved by name, to Backup.
    // Backup itself is made by the run.
    chosenB = tree.path("new/../Backup/.");
    run(UpdateBFromA);
    ASSERT_EQ(tree.readFile("Backup/doc.txt"), "first version");
    tree.writeFile("A/doc.txt", "A's edit");
    tree.writeFile("Backup/doc.txt", "B's edit");
    tree.setLastWrite("A/doc.txt", LocalTime(2026, 4, 2));
    tree.setLastWrite("Backup/doc.txt", LocalTime(2026, 4, 1));

    // Now the folder exists and is named plainly. The conflict is found only if this path gives
    // the same memory as the one used before the folder was there.
    chosenB = tree.path("Backup");
    run(UpdateBFromA);

    EXPECT_EQ(linesStartingWith("Conflit"), Lines{conflictInB});
}

TEST_F(RememberedPair, OnlyOneSideEditedIsNoConflict)
{
    syncedFiles({"doc.txt"});
    // B still matches the memory, so A's later version is an ordinary update.
    tree.writeFile("A/doc.txt", "A's edit");
    tree.setLastWrite("A/doc.txt", LocalTime(2026, 4, 1));

    const RunOutcome outcome = run(SynchroniseBoth);

    EXPECT_EQ(outcome.conflicts, 0u);
    EXPECT_EQ(tree.readFile("B/doc.txt"), "A's edit");
}

TEST_F(RememberedPair, DamagedMemoryIsSetAsideWithOneLineAndTheRunGoesByTheRules)
{
    syncedFiles({"doc.txt"});
    tree.writeFile("A/doc.txt", "A's edit");
    tree.writeFile("B/doc.txt", "B's edit");
    tree.setLastWrite("A/doc.txt", LocalTime(2026, 4, 2));
    tree.setLastWrite("B/doc.txt", LocalTime(2026, 4, 1));
    // Damaged after the last commit and before the next run, so that run is the one to find it.
    store.damage();

    const RunOutcome outcome = run(SynchroniseBoth);

    EXPECT_EQ(linesStartingWith("Mémoire de la paire illisible"),
              Lines{"Mémoire de la paire illisible, mise de côté (fichier endommagé) : /state/pair.damaged ; cette "
                    "synchronisation se fait sans elle."});
    // Losing the memory costs the conflict line but does not count as a failure. A's edit is the
    // later one and still replaces B's.
    EXPECT_EQ(outcome.failures, 0u);
    EXPECT_EQ(outcome.conflicts, 0u);
    EXPECT_EQ(tree.readFile("B/doc.txt"), "A's edit");
    // What this run saw is the memory from now on.
    EXPECT_EQ(store.kept().size(), 1u);
}

TEST_F(RememberedPair, RefusedRunLeavesTheMemoryAsItWas)
{
    syncedFiles({"a.txt", "b.txt"});
    // Taken before B is moved away, to compare the store's whole content and not only the number
    // of commits.
    const auto before = store.kept();
    tree.rename("B", "B-elsewhere");

    const RunOutcome outcome = run(UpdateBFromA);

    EXPECT_FALSE(outcome.started);
    EXPECT_EQ(store.kept(), before);
    // The one commit is that of syncedFiles: a refused run that committed would record B as
    // missing and lose what is needed to refuse the next time.
    EXPECT_EQ(store.commits, 1u);
}

struct Emptied {
    const char* what;
    SyncMode mode;
    bool removeB; // else only emptied
    // The letter of the folder the run must refuse to fill, or 0 when it must start.
    char refusedFor;
};

void PrintTo(const Emptied& emptied, std::ostream* out)
{
    *out << emptied.what;
}

class EmptiedFolderCases : public RememberedPair, public testing::WithParamInterface<Emptied> {};

// A drive not plugged in leaves an empty mount point: no mode fills it with a full copy.
TEST_P(EmptiedFolderCases, FolderWrittenIntoThatHeldFilesIsNotFilledAgain)
{
    syncedFiles({"a.txt", "b.txt", "sub/c.txt"});
    for (const std::string& path : tree.listing("B")) {
        // Folders end with a separator in the listing and are left for later, since only files are
        // moved out here. The new names are built from the path's length and first letter to stay
        // distinct: a.txt becomes trash-5a, b.txt trash-5b and sub/c.txt trash-9s.
        if (!path.ends_with('/')) {
            tree.rename("B/" + path, "trash-" + std::to_string(path.size()) + std::string(1, path[0]));
        }
    }
    // Either B itself goes, or only its last subfolder, which leaves B standing but empty. Both
    // must give the same refusal.
    if (GetParam().removeB) {
        tree.rename("B", "B-gone");
    } else {
        tree.rename("B/sub", "B-sub-gone");
    }

    const RunOutcome outcome = run(GetParam().mode);

    EXPECT_EQ(outcome.emptiedFolder, GetParam().refusedFor);
    EXPECT_EQ(outcome.started, GetParam().refusedFor == 0);
    if (GetParam().refusedFor != 0) {
        // The count of 3 comes from the memory, as B no longer holds a file to count.
        EXPECT_EQ(outcome.refusal,
                  "Répertoire B vide alors qu'il contenait 3 fichiers à la dernière synchronisation : " + chosenB);
        EXPECT_FALSE(tree.exists("B/a.txt"));
        // Emptied on purpose: once the pair is forgotten, the run is a first run.
        engine.forgetPair(chosenA, chosenB);
        // With the pair forgotten there is nothing to compare the empty folder with, so the same
        // mode now fills B again.
        EXPECT_TRUE(run(GetParam().mode).started);
        EXPECT_TRUE(tree.exists("B/sub/c.txt"));
    }
}

// A folder is refused only when the run would write into it. Updating A from an empty B just finds
// nothing to copy, so it may start.
INSTANTIATE_TEST_SUITE_P(Cases, EmptiedFolderCases,
                         testing::Values(Emptied{"B emptied, update B", UpdateBFromA, false, 'B'},
                                         Emptied{"B emptied, synchronise", SynchroniseBoth, false, 'B'},
                                         Emptied{"B gone, update B", UpdateBFromA, true, 'B'},
                                         Emptied{"B emptied, update A: B is only read", UpdateAFromB, false, 0}));

struct Shift {
    const char* what;
    std::size_t files;
    // How far A's files move; negative for earlier.
    std::int64_t seconds;
    bool aKeepsLocalTime;
    bool stops;
    bool newContents = false; // of the same size: regenerated by a build, say
    SyncMode mode = UpdateBFromA;
};

void PrintTo(const Shift& shift, std::ostream* out)
{
    *out << shift.what;
}

class ClockShiftCases : public RememberedPair, public testing::WithParamInterface<Shift> {};

// When every file of a side moved by the same amount, a clock moved, not the files: nothing is copied.
TEST_P(ClockShiftCases, WholeSideMovedInTimeStopsBeforeAnyCopy)
{
    // Makes A the top of a file system with FAT's name rules. FAT stores local time, so a change
    // to or from summer time moves all its files by an hour. It is set before the first
    // synchronisation so that the memory is made under it.
    if (GetParam().aKeepsLocalTime) {
        tree.makeFileSystemTop("A", {{true, FileSystemTraits::NameRule::Fat}, true, ""});
    }
    std::vector<std::string> names;
    for (std::size_t file = 0; file < GetParam().files; ++file) {
        names.push_back("photo" + std::to_string(file) + ".jpg");
    }
    for (const std::string& name : names) {
        // An initializer_list cannot be made from a vector, so the files are synchronised one at a
        // time; the last run has seen them all.
        syncedFiles({name});
    }
    for (const std::string& name : names) {
        // Worked out before the content is rewritten, since it starts from the synchronised time,
        // and set after it, so that the write does not decide the final time.
        const FileTime moved = later(tree.lastWrite("A/" + name), GetParam().seconds);
        if (GetParam().newContents) {
            std::string content = tree.readFile("A/" + name);
            // Changes the last character only: the size stays the same and just the content shows
            // that the file is new.
            content.back() = '!';
            tree.writeFile("A/" + name, content);
        }
        tree.setLastWrite("A/" + name, moved);
    }

    const RunOutcome outcome = run(GetParam().mode);

    EXPECT_EQ(outcome.clockShifted, GetParam().stops);
    EXPECT_EQ(linesStartingWith("Synchronisation arrêtée").size(), GetParam().stops ? 1u : 0u)
        << testing::PrintToString(ui.journal);
    if (GetParam().stops) {
        // A stop must come before the first file, so there is no line about a file and B keeps its
        // old time.
        EXPECT_EQ(linesStartingWith("Fichier"), Lines{});
        EXPECT_EQ(tree.lastWrite("B/photo1.jpg"), LocalTime(2026, 3, 1));
    }
    // Files that only moved in time hold the same bytes whether they were copied or not.
    // Regenerated files must have reached B, which shows that the run was not stopped by mistake.
    EXPECT_EQ(tree.readFile("B/photo1.jpg"),
              GetParam().newContents ? tree.readFile("A/photo1.jpg") : "first version of photo1.jpg");
}

// Nine files are too few and the ten of ClockShiftLineSaysHowMuch are enough, so the limit lies
// between them. Files an hour earlier would not be copied over B anyway, yet they stop the run
// too. An hour is forgiven on a drive of local time. New contents show that the files were really
// rewritten, so the equal shift is no sign of a clock.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClockShiftCases,
    testing::Values(Shift{"twelve files two hours later", 12, 2 * hour, false, true},
                    Shift{"twelve files an hour earlier", 12, -hour, false, true},
                    Shift{"twelve files an hour later on a drive of local time", 12, hour, true, false},
                    Shift{"nine files two hours later: too few to tell", 9, 2 * hour, false, false},
                    Shift{"twelve files regenerated two hours later, same sizes, new contents", 12, 2 * hour, false,
                          false, true},
                    // The second pass finds B's copies moved alike: they are this run's own.
                    Shift{"the same, synchronised", 12, 2 * hour, false, false, true, SynchroniseBoth}));

// A stop in the second pass comes after the first one wrote: it is a failure, and the status says what was done.
TEST_F(RememberedPair, ClockStopAfterAPassThatWroteIsAFailure)
{
    std::vector<std::string> names;
    for (int file = 0; file < 12; ++file) {
        names.push_back("f" + std::to_string(file));
    }
    for (const std::string& name : names) {
        syncedFiles({name});
    }
    for (const std::string& name : names) {
        // B is the side that moved, so the pass from A to B sees nothing odd. The pass from B to A
        // finds the twelve files two hours later and stops.
        tree.setLastWrite("B/" + name, later(tree.lastWrite("B/" + name), 2 * hour));
    }
    // Gives the first pass something to write: this is the one file the status counts as copied.
    tree.writeFile("A/new.txt", "new");

    const RunOutcome outcome = run(SynchroniseBoth);

    EXPECT_TRUE(outcome.clockShifted);
    EXPECT_TRUE(outcome.interrupted);
    EXPECT_EQ(outcome.failures, 1u);
    EXPECT_TRUE(tree.exists("B/new.txt"));
    // Still the synchronised time, so the second pass stopped before it copied anything back to A.
    EXPECT_EQ(tree.lastWrite("A/f1"), LocalTime(2026, 3, 1));
    EXPECT_EQ(ui.statuses.back(), "Synchronisation interrompue : 1 fichier(s) copié(s) de A vers B avant l'arrêt.");
}

TEST_F(RememberedPair, ClockShiftLineSaysHowMuch)
{
    std::vector<std::string> names;
    for (int file = 0; file < 10; ++file) {
        syncedFiles({"f" + std::to_string(file)});
        names.push_back("f" + std::to_string(file));
    }
    for (const std::string& name : names) {
        // 2 × 3600 + 30 × 60 = 9000 seconds, a shift that is not in whole hours, so the line has
        // to give the minutes as well.
        tree.setLastWrite("A/" + name, later(tree.lastWrite("A/" + name), 2 * hour + 30 * 60));
    }

    run(UpdateBFromA);

    EXPECT_EQ(
        linesStartingWith("Synchronisation arrêtée"),
        Lines{
            "Synchronisation arrêtée avant toute copie depuis A : les 10 fichiers de A semblent tous plus récents de 2 "
            "h 30 min qu'à la dernière synchronisation (changement d'heure ou de fuseau)."});
}

} // namespace

namespace {

// A drive mounted elsewhere next time is found again by where the folder stands on its volume.
TEST_F(RememberedPair, PairIsOpenedByItsPathsAndWhereEachFolderStandsOnItsVolume)
{
    tree.build({"usb/Backup/"});
    // Only this file system gets an identifier here, so only B's place on its volume is expected
    // to be known. The place is given from the top of the volume: usb/Backup becomes Backup, which
    // stays the same wherever the drive is mounted.
    tree.makeFileSystemTop("usb", {{}, false, "serial:1234-ABCD"});
    // The separator at the end must not reach the store: the path expected there has none.
    chosenB = tree.path("usb/Backup") + "/";

    run(UpdateBFromA);

    ASSERT_TRUE(store.openedWith);
    EXPECT_EQ(store.openedWith->pathA, chosenA);
    EXPECT_EQ(store.openedWith->pathB, tree.path("usb/Backup"));
    EXPECT_EQ(store.openedWith->volumeA, std::nullopt);
    EXPECT_EQ(store.openedWith->volumeB, (VolumePlace{"serial:1234-ABCD", "Backup"}));
}

} // namespace
