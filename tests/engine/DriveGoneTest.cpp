#include "engine/SyncEngine.h"
#include "tests/engine/VanishingDrive.h"
#include "tests/support/MemoryPairStore.h"
#include "tests/support/MemoryTree.h"
#include "tests/support/RecordingUserInterface.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <ostream>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
using Operation = VanishingDrive::Operation;

// As the system words them.
const std::string notConnected = std::generic_category().message(ENOTCONN);
const std::string ioError = std::generic_category().message(EIO);

std::string goneLine(std::size_t files)
{
    return "Le lecteur de B n'est plus accessible : " + std::to_string(files) + " fichiers n'ont pas été copiés.";
}

std::string goneStatus(SyncMode mode, std::size_t files)
{
    return (mode == SynchroniseBoth ? "Synchronisation interrompue : lecteur de B débranché, "
                                    : "Mise à jour de B interrompue : lecteur débranché, ") +
           std::to_string(files) + " fichiers non copiés.";
}

// Every file below `folder`, with its content.
std::map<std::string, std::string> filesBelow(const MemoryTree& tree, const std::string& folder)
{
    std::map<std::string, std::string> found;
    for (const std::string& path : tree.listing(folder)) {
        if (!path.ends_with('/')) {
            found[path] = tree.readFile(folder + "/" + path);
        }
    }
    return found;
}

// The drive of B is its own, and goes away while a pass copies onto it; A has four files to give it.
class DriveGone : public testing::Test {
protected:
    DriveGone()
    {
        tree.build({"A/one.txt", "A/two.txt", "A/sub/four.txt", "A/sub/three.txt", "B/only-in-b.txt"});
        tree.makeFileSystemTop("B");
    }

    // Runs with one thread, so that the calls come in the order of the pass, or with many from the start.
    RunOutcome run(VanishingDrive& files, SyncMode mode, std::size_t workers = 1)
    {
        SyncEngine engine{ui, files};
        engine.setWorkers(workers, workers > 1);
        engine.setPairStore(&store, true);
        return engine.SyncFolders(mode, chosenA, chosenB);
    }

    // The files of A that did not reach B.
    std::size_t notInB() const
    {
        std::size_t missing = 0;
        for (const auto& [path, content] : filesBelow(tree, "A")) {
            missing += tree.exists("B/" + path) ? 0 : 1;
        }
        return missing;
    }

    MemoryTree tree;
    std::string chosenA = tree.path("A");
    std::string chosenB = tree.path("B");
    RecordingUserInterface ui;
    MemoryPairStore store;
};

struct WhereItGoes {
    const char* what;
    Operation operation;
    int nth;
    Lines saidBefore; // what the pass onto B said until then
    std::size_t notCopied;
};

void PrintTo(const WhereItGoes& where, std::ostream* out)
{
    *out << where.what;
}

class DriveGoneDuringThePass : public DriveGone,
                               public testing::WithParamInterface<std::tuple<WhereItGoes, SyncMode>> {};

// One line tells what was not copied, the run ends interrupted, A is as it was and the memory of the pair
// too. Synchronising, the pass from B reads nothing from it and says so once.
TEST_P(DriveGoneDuringThePass, StopsItWithOneLineAndTouchesNothingElse)
{
    const auto& [where, mode] = GetParam();
    const std::map<std::string, std::string> before = filesBelow(tree, "A");
    VanishingDrive files(tree, "B", where.operation, where.nth);

    const RunOutcome outcome = run(files, mode);

    Lines expected = where.saidBefore;
    expected.push_back(goneLine(where.notCopied));
    if (mode == SynchroniseBoth) {
        expected.push_back("Échec de la lecture du répertoire /B/ : " + notConnected + ".");
    }
    EXPECT_EQ(ui.journal, expected);
    EXPECT_EQ(where.notCopied, notInB());
    EXPECT_TRUE(outcome.interrupted);
    EXPECT_EQ(outcome.failures, mode == SynchroniseBoth ? 2u : 1u);
    EXPECT_EQ(ui.statuses, Lines{goneStatus(mode, where.notCopied)});
    EXPECT_EQ(filesBelow(tree, "A"), before);
    EXPECT_EQ(store.commits, 0u);
}

const Lines folderMade = {"Répertoire /B/sub/ créé."};
const Lines twoCopied = {"Fichier one.txt copié dans B car il n'existait pas.",
                         "Fichier two.txt copié dans B car il n'existait pas.", "Répertoire /B/sub/ créé."};
const Lines allCopied = {"Fichier one.txt copié dans B car il n'existait pas.",
                         "Fichier two.txt copié dans B car il n'existait pas.", "Répertoire /B/sub/ créé.",
                         "Fichier sub/four.txt copié dans B car il n'existait pas.",
                         "Fichier sub/three.txt copié dans B car il n'existait pas."};

INSTANTIATE_TEST_SUITE_P(
    Cases, DriveGoneDuringThePass,
    testing::Combine(testing::Values(WhereItGoes{"AtALookUp", Operation::LookUp, 2, {}, 4},
                                     WhereItGoes{"AtStaging", Operation::StageCopy, 1, {}, 4},
                                     WhereItGoes{"AtMakingAFolder", Operation::CreateSubfolder, 1, {}, 4},
                                     WhereItGoes{"AtTheFlush", Operation::Flush, 1, folderMade, 4},
                                     WhereItGoes{"AtPublishing", Operation::Publish, 3, twoCopied, 2},
                                     WhereItGoes{"AtTheLastFlush", Operation::Flush, 2, allCopied, 0}),
                     testing::Values(UpdateBFromA, SynchroniseBoth)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).what) +
               (std::get<1>(info.param) == SynchroniseBoth ? "Synchronising" : "UpdatingB");
    });

// Copies staged on other threads tell of the drive once they are settled: counted all the same.
TEST_F(DriveGone, CopiesStagedOnOtherThreadsAreCountedToo)
{
    tree.build({"B/sub/"});
    VanishingDrive files(tree, "B", Operation::StageCopy, 1);

    const RunOutcome outcome = run(files, UpdateBFromA, 16);

    EXPECT_EQ(ui.journal, Lines{goneLine(4)});
    EXPECT_TRUE(outcome.interrupted);
}

// With A on the same drive, the pass that would copy into A does nothing: no line of its own.
TEST_F(DriveGone, LaterPassOntoTheSameDriveDoesNothing)
{
    tree.build({"B/A/one.txt", "B/B/only-in-b.txt"});
    chosenA = tree.path("B/A");
    chosenB = tree.path("B/B");
    VanishingDrive files(tree, "B", Operation::LookUp, 1);

    const RunOutcome outcome = run(files, SynchroniseBoth);

    EXPECT_EQ(ui.journal, Lines{goneLine(1)});
    EXPECT_EQ(outcome.passes.size(), 1u);
    EXPECT_EQ(ui.statuses, Lines{goneStatus(SynchroniseBoth, 1)});
    EXPECT_EQ(store.commits, 0u);
}

// A source that cannot be read is that file's problem alone: the drive of B still answers.
TEST_F(DriveGone, UnreadableSourceStaysOneLineForItsFile)
{
    VanishingDrive files(tree, "B", Operation::LookUp, 1000);
    files.unreadable = "two.txt";

    const RunOutcome outcome = run(files, UpdateBFromA);

    EXPECT_EQ(ui.journal, (Lines{"Fichier one.txt copié dans B car il n'existait pas.",
                                 "Échec de la copie du fichier two.txt dans B : " + ioError + ".",
                                 "Répertoire /B/sub/ créé.", "Fichier sub/four.txt copié dans B car il n'existait pas.",
                                 "Fichier sub/three.txt copié dans B car il n'existait pas."}));
    EXPECT_FALSE(outcome.interrupted);
    EXPECT_EQ(ui.statuses, Lines{"Mise à jour de B terminée. 1 échec(s), voir le journal."});
    EXPECT_EQ(store.commits, 1u);
}

} // namespace
