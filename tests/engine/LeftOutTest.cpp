/*
 * Checks how a run accounts for what it leaves out: hidden folders, files whose target folder
 * cannot be used, and files kept out by a drive that takes no more writes. The tests fill A and B
 * in a memory tree, run SyncFolders and compare the counters in its outcome with the values of the
 * current case. The hidden folder test uses the fixture's engine. The other two wrap the fixture's
 * file services in faulty ones and build their own engine on them, so the faults must be in place
 * before that engine runs.
 */
#include "engine/DryRunFileServices.h"
#include "engine/JournalText.h"
#include "tests/engine/FaultyFileServices.h"
#include "tests/engine/MemoryEngineFixture.h"

#include <algorithm>
#include <memory>

namespace {

// The lines about hidden folders, each with its side and folder as the journal shows them: "A/Photos/ …".
Lines HiddenFolderLines(const RecordingUserInterface& ui)
{
    Lines found;
    for (const JournalLine& line : ui.lines) {
        if (line.text.starts_with("Dossier caché")) {
            // The side is a single character and the folder brings its own trailing slash: 'A' and
            // "Photos/" give "A/Photos/ ", while a line about the top of B, with an empty folder,
            // gives "B/ ".
            found.push_back(std::string(1, line.side) + "/" + line.folder + " " + line.text);
        }
    }
    return found;
}

bool HasLine(const Lines& journal, const std::string& line)
{
    return std::find(journal.begin(), journal.end(), line) != journal.end();
}

struct HiddenCase {
    const char* name;
    SyncMode mode;
    std::vector<std::size_t> perPass; // hidden folders each pass passed over, in the order they ran
    Lines lines;
};

class HiddenFolders : public MemoryEngineFixture, public testing::WithParamInterface<HiddenCase> {};

// The program's own folders, and the trash at a drive's top, are never the user's to miss; a hidden folder
// deeper down, even one named as a trash, is.
TEST_P(HiddenFolders, EachOfTheUsersGetsOneLineFromThePassThatScansItAndNoFailure)
{
    tree.build({"A/Photos/p.jpg", "A/Photos/.miniatures/p.jpg", "A/Photos/.Trash/old.jpg", "A/.dossaro-staging/",
                "A/.Trash-1000/gone.jpg", "A/.notes.txt", "A/usb/u.txt", "A/usb/.Trash-1000/gone.txt", "B/.cache/c.txt",
                "B/.dossaro-versions/v.txt"});
    // Makes A/usb/.Trash-1000 a trash at a drive's top, which is not counted, whereas
    // A/Photos/.Trash is an ordinary hidden folder and is.
    tree.makeFileSystemTop("A/usb");

    const RunOutcome outcome = engine.SyncFolders(GetParam().mode, chosenA, chosenB);

    std::vector<std::size_t> perPass;
    std::size_t hidden = 0;
    for (const PassSummary& pass : outcome.passes) {
        perPass.push_back(pass.hiddenFolders);
        hidden += pass.hiddenFolders;
    }
    EXPECT_EQ(perPass, GetParam().perPass);
    EXPECT_EQ(HiddenFolderLines(ui), GetParam().lines);
    EXPECT_EQ(outcome.failures, 0u);
    // The newline ends the number, so an expected 2 cannot match the start of 21. Synchronise
    // expects 2 + 1 = 3 here.
    EXPECT_NE(RunSummaryText(outcome).find("Dossiers cachés non copiés : " + std::to_string(hidden) + "\n"),
              std::string::npos);
    // Hidden files travel.
    EXPECT_EQ(tree.exists("B/.notes.txt"), GetParam().mode != UpdateAFromB);
    EXPECT_FALSE(tree.exists("B/Photos/.miniatures"));
}

// Lines are compared in order: .Trash comes before .miniatures because capitals sort before small
// letters in byte order.
const Lines hiddenInA = {"A/Photos/ Dossier caché non copié : .Trash",
                         "A/Photos/ Dossier caché non copié : .miniatures"};
const Lines hiddenInB = {"B/ Dossier caché non copié : .cache"};

// A one-way update scans only its source, hence one count. Synchronise runs two passes, A's first,
// hence {2, 1} and A's lines before B's.
INSTANTIATE_TEST_SUITE_P(
    Modes, HiddenFolders,
    testing::Values(HiddenCase{"UpdateB", UpdateBFromA, {2}, hiddenInA},
                    HiddenCase{"UpdateA", UpdateAFromB, {1}, hiddenInB},
                    HiddenCase{"Synchronise", SynchroniseBoth, {2, 1}, {hiddenInA[0], hiddenInA[1], hiddenInB[0]}}),
    [](const auto& info) { return std::string(info.param.name); });

// Makes B/2001 unusable as a folder.
using SpoilFolder = void (*)(MemoryTree& tree, FaultyFileServices& faulty);

void CloseIt(MemoryTree& tree, FaultyFileServices& faulty)
{
    tree.build({"B/2001/"});
    // The fault is set by the id of the parent and the name inside it, so B must exist before it
    // is opened here; building B/2001/ sees to that.
    faulty.closedIn = faulty.openFolder(tree.path("B"))->id;
    faulty.closedSubfolder = "2001";
}

void PutAFileInItsPlace(MemoryTree& tree, FaultyFileServices&)
{
    tree.writeFile("B/2001", "a file, not a folder");
}

struct HeldBackCase {
    const char* name;
    SpoilFolder spoil;
    bool dryRun;
    const char* line;
};

class HeldBack : public MemoryEngineFixture, public testing::WithParamInterface<HeldBackCase> {};

// The box before a run and the journal after it tell how many files a folder's one failure keeps out.
TEST_P(HeldBack, FilesBelowAnUnusableTargetFolderAreCountedBesideItsOneFailure)
{
    tree.writeFile("A/2001/a.jpg", std::string(1500, 'a'));
    tree.writeFile("A/2001/deeper/b.jpg", std::string(500, 'b'));
    tree.writeFile("A/2002/c.jpg", "c");
    std::unique_ptr<FileServices> services = std::make_unique<FaultyFileServices>(files);
    // The cast holds only while services still points to the faulty object, so the spoiling has to
    // come before the dry run wrapper takes it over.
    GetParam().spoil(tree, static_cast<FaultyFileServices&>(*services));
    if (GetParam().dryRun) {
        services = std::make_unique<DryRunFileServices>(std::move(services));
    }
    SyncEngine runEngine(ui, *services);

    const RunOutcome outcome = runEngine.SyncFolders(UpdateBFromA, chosenA, chosenB);

    ASSERT_EQ(outcome.passes.size(), 1u);
    // a.jpg and deeper/b.jpg are held back, 1500 + 500 = 2000 bytes, shown as "2,0 ko". c.jpg, in
    // a usable folder, is the one new file, in a dry run too.
    EXPECT_EQ(outcome.passes[0].heldBackFiles, 2u);
    EXPECT_EQ(outcome.passes[0].heldBackBytes, 2000u);
    EXPECT_EQ(outcome.passes[0].newFiles, 1u);
    EXPECT_EQ(outcome.failures, 1u);
    EXPECT_TRUE(HasLine(ui.journal, GetParam().line)) << testing::PrintToString(ui.journal);
    EXPECT_NE(RunSummaryText(outcome).find("Fichiers non copiés faute de dossier : 2\n"), std::string::npos);
}

constexpr const char* heldBackDone =
    "2 fichiers (2,0 ko) n'ont pas été copiés : leur dossier sur B n'a pu être ni ouvert ni créé.";
// A dry run speaks of what will happen, so its line differs from the one above in tense only, with
// the same counts.
constexpr const char* heldBackAhead =
    "2 fichiers (2,0 ko) ne pourront pas être copiés : leur dossier sur B ne peut être ni ouvert ni créé.";

INSTANTIATE_TEST_SUITE_P(Cases, HeldBack,
                         testing::Values(HeldBackCase{"Closed", CloseIt, false, heldBackDone},
                                         HeldBackCase{"ClosedDryRun", CloseIt, true, heldBackAhead},
                                         HeldBackCase{"FileInItsPlace", PutAFileInItsPlace, false, heldBackDone},
                                         HeldBackCase{"FileInItsPlaceDryRun", PutAFileInItsPlace, true, heldBackAhead}),
                         [](const auto& info) { return std::string(info.param.name); });

// The two counts add up to the number of files, since no file may appear in both.
struct FullDriveCase {
    const char* name;
    std::vector<std::string> files; // in A; B/2001 is a file
    std::size_t heldBack;
    std::size_t keptOutByTheDrive;
};

class HeldBackOnAFullDrive : public MemoryEngineFixture, public testing::WithParamInterface<FullDriveCase> {};

// Each file left out is counted once: by the folder it could not go into, or by the full drive, whichever
// stopped it first.
TEST_P(HeldBackOnAFullDrive, CountsEachFileOnce)
{
    for (const std::string& file : GetParam().files) {
        tree.writeFile(file, "1234");
    }
    FaultyFileServices faulty(files);
    PutAFileInItsPlace(tree, faulty);
    // Stands in for the full drive: the first copy that gets as far as writing fails.
    faulty.failWrites = true;
    SyncEngine runEngine(ui, faulty);

    const RunOutcome outcome = runEngine.SyncFolders(UpdateBFromA, chosenA, chosenB);

    ASSERT_EQ(outcome.passes.size(), 1u);
    EXPECT_EQ(outcome.passes[0].heldBackFiles, GetParam().heldBack);
    // Stops the test here if no cut was reported, before the optional is read.
    ASSERT_TRUE(outcome.driveCut.has_value());
    EXPECT_EQ(outcome.driveCut->files, GetParam().keptOutByTheDrive);
}

// In DriveFullFirst, a.bin at the top of A meets the failing write before 2001 is entered, so the
// drive accounts for all 3 files. In FolderFirst, 2001 comes before z: b.bin is held back by its
// folder, then z/a.bin meets the failing write, giving 1 and 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeldBackOnAFullDrive,
    testing::Values(FullDriveCase{"DriveFullFirst", {"A/a.bin", "A/2001/b.bin", "A/2001/c.bin"}, 0, 3},
                    FullDriveCase{"FolderFirst", {"A/2001/b.bin", "A/z/a.bin"}, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
