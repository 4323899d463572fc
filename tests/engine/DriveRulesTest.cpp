/*
 * Checks how the engine copes when B's drive has rules of its own: write times an hour off, names
 * that differ by case alone, names the drive cannot hold. The tests fill an in-memory tree, in
 * most cases make B the top of a FAT or exFAT drive, then run the engine and compare journal
 * lines, failure counts or the files left behind. The tree lasts for a whole test, so a second run
 * starts from what the first one left.
 */
#include "engine/DryRunFileServices.h"
#include "tests/engine/MemoryEngineFixture.h"
#include "tests/support/MemoryPairStore.h"

#include <algorithm>
#include <map>
#include <memory>
#include <ostream>

namespace {

constexpr std::int64_t hour = 3600;

// The volume string is the key under which the pair store remembers a drive's case, so the two
// drives must not share one.
const MemoryTree::Drive fatDrive{{true, FileSystemTraits::NameRule::Fat}, true, "serial:1234-ABCD"};
const MemoryTree::Drive exfatDrive{{true, FileSystemTraits::NameRule::ExFat}, true, "serial:5678-9ABC"};

// B on a USB drive, A on the computer's disk.
class DriveRules : public MemoryEngineFixture {
protected:
    // Clears the journal first, so the lines returned belong to this run alone. They are returned
    // as a copy, which a later run cannot change.
    Lines run(SyncMode mode)
    {
        ui.journal.clear();
        outcome = engine.SyncFolders(mode, chosenA, chosenB);
        return ui.journal;
    }

    // Belongs to the last call of run(); a test that calls SyncFolders itself leaves it as it was.
    RunOutcome outcome;
};

struct HourApart {
    const char* what;
    std::string contentB;
    // Seconds taken off A's time to give B's: 3600 puts B at 11:00 when A is at 12:00.
    std::int64_t bEarlierBy;
    // Decides both the expected journal and the expected final bytes of B.
    bool copied;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of its
// type; failures then show the case's words rather than its raw bytes.
void PrintTo(const HourApart& apart, std::ostream* out)
{
    *out << apart.what;
}

class HourShiftCases : public DriveRules, public testing::WithParamInterface<HourApart> {};

// After the clocks change, a FAT drive shows every time an hour off: only a real edit is copied.
TEST_P(HourShiftCases, ExactlyAnHourApartIsComparedByContent)
{
    tree.makeFileSystemTop("B", fatDrive);
    tree.writeFile("A/photo.jpg", "the photo's bytes");
    tree.writeFile("B/photo.jpg", GetParam().contentB);
    tree.setLastWrite("A/photo.jpg", LocalTime(2026, 10, 24, 12));
    tree.setLastWrite("B/photo.jpg", {LocalTime(2026, 10, 24, 12).seconds - GetParam().bEarlierBy, 0});

    // Both modes run on the same tree. When nothing is to be copied, the first run leaves the tree
    // as it was and the second mode meets the same hour's gap.
    for (const SyncMode mode : {UpdateBFromA, SynchroniseBoth}) {
        const Lines journal = run(mode);
        EXPECT_EQ(journal, GetParam().copied
                               ? Lines{"Fichier photo.jpg mis à jour dans B car était plus récent dans A."}
                               : Lines{})
            << mode;
        EXPECT_EQ(outcome.failures, 0u);
        // Once copied, B matches A, so the second mode would have nothing to say and the expected
        // line would be missing.
        if (GetParam().copied) {
            break;
        }
    }
    // Tells a copy from none only where the bytes differ; for equal bytes the journal check above
    // is what shows it.
    EXPECT_EQ(tree.readFile("B/photo.jpg"), GetParam().copied ? "the photo's bytes" : GetParam().contentB);
}

// The second case keeps the size equal, so that reading the bytes is the one way to see the edit.
// The third is 3602 seconds apart, which is no longer an exact hour: the file is copied although
// its bytes are the same.
INSTANTIATE_TEST_SUITE_P(
    Cases, HourShiftCases,
    testing::Values(HourApart{"an hour earlier, same bytes", "the photo's bytes", hour, false},
                    HourApart{"an hour earlier, same size, other bytes", "the photo's BYTES", hour, true},
                    HourApart{"an hour and two seconds earlier, same bytes", "the photo's bytes", hour + 2, true}));

// The twin that comes first takes the name on B. The other is refused instead of being taken for a
// newer version of it, which would put the bytes of one file in place of another's.
TEST_F(DriveRules, CaseTwinsOnADriveThatIgnoresCaseFailOnEveryRun)
{
    tree.makeFileSystemTop("B", exfatDrive);
    tree.writeFile("A/File.txt", "upper");
    tree.writeFile("A/file.txt", "lower");
    const std::string twinLine =
        "Échec de la copie du fichier file.txt dans B : un autre fichier porte déjà ce nom à la casse près.";

    EXPECT_EQ(run(UpdateBFromA), (Lines{"Fichier File.txt copié dans B car il n'existait pas.", twinLine}));
    // The edit gives the refused twin fresh contents, which would overwrite B/File.txt if the two
    // were matched by name without regard to case. File.txt itself is unchanged, so the refusal is
    // the second run's one line.
    tree.writeFile("A/file.txt", "lower, edited");
    EXPECT_EQ(run(UpdateBFromA), Lines{twinLine});
    // One, not two: the count starts afresh with each run.
    EXPECT_EQ(outcome.failures, 1u);
    EXPECT_EQ(tree.readFile("B/File.txt"), "upper");
}

TEST_F(DriveRules, TargetNamedButForItsCaseIsTheSameFile)
{
    tree.makeFileSystemTop("B", exfatDrive);
    tree.writeFile("B/REPORT.TXT", "old");
    // Makes A's file the newer one, so the run has a reason to update.
    tree.setLastWrite("B/REPORT.TXT", LocalTime(2020, 1, 1));
    tree.writeFile("A/report.txt", "new");

    EXPECT_EQ(run(UpdateBFromA), Lines{"Fichier report.txt mis à jour dans B car était plus récent dans A."});
    // A single entry, now spelt as in A: the old file was replaced, not joined by a second one.
    EXPECT_EQ(tree.listing("B"), Lines{"report.txt"});
}

// B is not made a drive top here, so it keeps the tree's default rules, under which the two names
// are different files.
TEST_F(DriveRules, CaseTwinsMeetNowhereOnADriveThatKeepsCase)
{
    tree.writeFile("A/File.txt", "upper");
    tree.writeFile("A/file.txt", "lower");

    run(UpdateBFromA);

    EXPECT_EQ(tree.listing("B"), (Lines{"File.txt", "file.txt"}));
}

struct UntoldCase {
    const char* what;
    bool dryRun;
    Lines journal;
    // Whether the run is expected to raise the tree's count of case probes above zero.
    bool probed;
};

void PrintTo(const UntoldCase& untold, std::ostream* out)
{
    *out << untold.what;
}

class UntoldCaseCases : public DriveRules, public testing::WithParamInterface<UntoldCase> {};

// Twins go into new folders, and the tops hold no name with a letter: only a probe file can tell that B and A
// keep case apart. A dry run writes none: it takes both to ignore case and says so once.
TEST_P(UntoldCaseCases, ProbedByARealRunAssumedByADryRun)
{
    // Folder 1 is missing from B and folder 2 from A, so synchronising both ways brings twins to
    // each side and raises the question of case on both.
    tree.build({"A/1/Name.txt", "A/1/name.txt", "B/2/Note.txt", "B/2/note.txt"});
    // The dry run gets a MemoryFileServices of its own but over the same tree, so a probe made
    // through it would show in the same counter.
    DryRunFileServices dryFiles(std::make_unique<MemoryFileServices>(tree));
    SyncEngine dryEngine(ui, dryFiles);

    (GetParam().dryRun ? dryEngine : engine).SyncFolders(SynchroniseBoth, chosenA, chosenB);

    EXPECT_EQ(ui.journal, GetParam().journal);
    EXPECT_EQ(tree.caseProbes > 0, GetParam().probed);
}

// Expected between the two twins of folder 1, since the answer matters only once a second name
// could clash with the first. The twins of folder 2 then fail in A with no such line for A.
const std::string untoldB = "Le lecteur de B n'a pu dire s'il distingue les majuscules des minuscules ; on le "
                            "suppose insensible à la casse.";

// The real run copies both twins on both sides; the dry run announces the first of each pair and
// refuses the second. The last argument builds the test names, which GoogleTest limits to letters,
// digits and underscores, so the texts with spaces cannot serve.
INSTANTIATE_TEST_SUITE_P(
    Cases, UntoldCaseCases,
    testing::Values(UntoldCase{"real run",
                               false,
                               {"Répertoire /B/1/ créé.", "Fichier 1/Name.txt copié dans B car il n'existait pas.",
                                "Fichier 1/name.txt copié dans B car il n'existait pas.", "Répertoire /A/2/ créé.",
                                "Fichier 2/Note.txt copié dans A car il n'existait pas.",
                                "Fichier 2/note.txt copié dans A car il n'existait pas."},
                               true},
                    UntoldCase{"dry run",
                               true,
                               {"Répertoire /B/1/ créé.", "Fichier 1/Name.txt copié dans B car il n'existait pas.",
                                untoldB,
                                "Échec de la copie du fichier 1/name.txt dans B : un autre fichier porte déjà ce nom "
                                "à la casse près.",
                                "Répertoire /A/2/ créé.", "Fichier 2/Note.txt copié dans A car il n'existait pas.",
                                "Échec de la copie du fichier 2/note.txt dans A : un autre fichier porte déjà ce nom "
                                "à la casse près."},
                               false}),
    [](const auto& info) { return std::string(info.param.dryRun ? "DryRun" : "RealRun"); });

// Learnt by a run of the pair, a drive's case is asked of the memory by the next runs, dry or not: neither
// writes a probe file where nothing else could tell.
TEST_F(DriveRules, CaseOfADriveIsRememberedForTheNextRuns)
{
    // Shared by both engines: what the real run learns here is what the dry run reads later.
    MemoryPairStore store;
    engine.setPairStore(&store, true);
    DryRunFileServices dryFiles(std::make_unique<MemoryFileServices>(tree));
    SyncEngine dryEngine(ui, dryFiles);
    dryEngine.setPairStore(&store, false);
    tree.makeFileSystemTop("B", exfatDrive);
    tree.build({"A/1/Name.txt", "A/1/name.txt"});
    run(UpdateBFromA);
    // The later check that the count is still 1 means something only if this first run did probe,
    // hence an assertion that stops the test.
    ASSERT_EQ(tree.caseProbes, 1u);
    EXPECT_EQ(store.keptCases, (std::map<std::string, bool>{{exfatDrive.volume, true}}));

    // Asked first of the new folder, before the folder already in B could tell.
    tree.build({"A/0/Report.txt", "A/0/report.txt"});
    // The dry engine is called directly, without run(), so the journal has to be emptied by hand.
    ui.journal.clear();
    dryEngine.SyncFolders(UpdateBFromA, chosenA, chosenB);
    // The same lines serve for both runs: the dry run creates nothing, so the real run after it
    // still finds folder 0 missing. Name.txt in folder 1 is already on B and gives no line, while
    // its twin is refused again.
    const Lines twins{"Répertoire /B/0/ créé.", "Fichier 0/Report.txt copié dans B car il n'existait pas.",
                      "Échec de la copie du fichier 0/report.txt dans B : un autre fichier porte déjà ce nom à la "
                      "casse près.",
                      "Échec de la copie du fichier 1/name.txt dans B : un autre fichier porte déjà ce nom à la "
                      "casse près."};
    EXPECT_EQ(ui.journal, twins) << "dry run";
    EXPECT_EQ(run(UpdateBFromA), twins) << "real run";
    // Still the probe of the first run; the two later ones added none.
    EXPECT_EQ(tree.caseProbes, 1u);
}

struct Impossible {
    const char* what;
    MemoryTree::Drive drive;
    std::string name;
    std::string line; // empty: copied
};

void PrintTo(const Impossible& impossible, std::ostream* out)
{
    *out << impossible.what;
}

class ImpossibleNameCases : public DriveRules, public testing::WithParamInterface<Impossible> {};

// A name the drive cannot hold is said in words before any copy, on every run; never altered.
TEST_P(ImpossibleNameCases, SaidInWordsOnEveryRun)
{
    tree.makeFileSystemTop("B", GetParam().drive);
    tree.writeFile("A/" + GetParam().name, "x");
    // A name the drive accepts has an empty line in the table, so the usual copy line is built for
    // it here.
    const Lines expected = GetParam().line.empty()
                               ? Lines{"Fichier " + GetParam().name + " copié dans B car il n'existait pas."}
                               : Lines{GetParam().line};

    EXPECT_EQ(run(UpdateBFromA), expected);
    EXPECT_EQ(tree.exists("B/" + GetParam().name), GetParam().line.empty());
    // Repeated only for refused names: an accepted one is on B after the first run, and a second
    // run would have nothing to copy.
    if (!GetParam().line.empty()) {
        EXPECT_EQ(run(UpdateBFromA), expected);
        EXPECT_EQ(outcome.failures, 1u);
    }
}

// The same name "notes." is refused on FAT and accepted on exFAT, so the rules for the two cannot
// be merged. In the journal a tab appears as a backslash and a t, and the name ending in a space
// is followed by two spaces, its own and the sentence's.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImpossibleNameCases,
    testing::Values(
        Impossible{
            "colon on FAT", fatDrive, "12:30 rendez-vous.txt",
            "Échec de la copie du fichier 12:30 rendez-vous.txt dans B : nom impossible sur B (caractère « : »)."},
        Impossible{"question mark on exFAT", exfatDrive, "why?.txt",
                   "Échec de la copie du fichier why?.txt dans B : nom impossible sur B (caractère « ? »)."},
        Impossible{"control character on exFAT", exfatDrive, "tab\there",
                   "Échec de la copie du fichier tab\\there dans B : nom impossible sur B (caractère de contrôle)."},
        Impossible{"trailing dot on FAT", fatDrive, "notes.",
                   "Échec de la copie du fichier notes. dans B : nom impossible sur B (point final)."},
        Impossible{"trailing space on FAT", fatDrive, "notes ",
                   "Échec de la copie du fichier notes  dans B : nom impossible sur B (espace final)."},
        Impossible{"trailing dot on exFAT", exfatDrive, "notes.", ""},
        Impossible{"colon on a drive of any name", {}, "12:30.txt", ""}));

// Lines about one.txt or two.txt would carry "what?" in their path, so the count of one also
// proves that neither was tried. The file in the folder beside it must still arrive: a refused
// folder does not end the run.
TEST_F(DriveRules, FolderWithAnImpossibleNameIsOneLineAndNothingBelowIsTried)
{
    tree.makeFileSystemTop("B", fatDrive);
    tree.build({"A/what?/one.txt", "A/what?/two.txt", "A/fine/three.txt"});

    const Lines journal = run(UpdateBFromA);

    EXPECT_EQ(std::count_if(journal.begin(), journal.end(),
                            [](const std::string& line) { return line.find("what?") != std::string::npos; }),
              1);
    EXPECT_NE(std::find(journal.begin(), journal.end(),
                        "Échec de la création du répertoire " + chosenB +
                            "/what?/ : nom impossible sur B (caractère « ? »)."),
              journal.end())
        << testing::PrintToString(journal);
    EXPECT_TRUE(tree.exists("B/fine/three.txt"));
}

} // namespace
