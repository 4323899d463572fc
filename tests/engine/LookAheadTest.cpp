/*
 * Runs the same synchronisation twice, with one worker and with eight, and requires the same
 * journal, the same two trees and the same sampled content from both. Synchronise gives each run a
 * fresh tree filled by the case's function, then returns an Outcome with the tree's own path cut
 * out of the journal, so that runs in different trees can be compared. The run with one worker is
 * the reference: no expected journal is written down, so a fault that strikes both runs alike does
 * not show here.
 */
#include "engine/SyncEngine.h"
#include "platform/linux/LinuxFileServices.h"
#include "tests/support/RecordingUserInterface.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Lines = std::vector<std::string>;

// Four seconds apart, so well beyond the two seconds that the EqualWithinTwoSeconds case is about.
const FileTime older = LocalTime(2020, 1, 1, 12, 0, 0);
const FileTime newer = LocalTime(2020, 1, 1, 12, 0, 4);

// Enough files per folder that many look-ups are in flight at once.
constexpr int filesPerFolder = 150;

struct TreeCase {
    const char* what;
    std::function<void(TempTree& tree, const std::string& name)> make; // one file's worth, named `name`
};

// What is left of a run once its tree is gone; two of these are equal when the runs did the same.
struct Outcome {
    Lines journal;
    Lines listingB;
    Lines listingA;
    std::string sample;
};

Outcome Synchronise(const TreeCase& treeCase, std::size_t workers)
{
    TempTree tree;
    tree.build({"A/", "B/", "data/"});
    // Versions replaced in OlderAndNewerTargets go to the trash under this folder, inside the
    // tree, not to that of whoever runs the tests.
    const ScopedVariable dataHome("XDG_DATA_HOME", tree.path("data").c_str());
    for (int folder = 0; folder < 3; ++folder) {
        for (int file = 0; file < filesPerFolder; ++file) {
            // Starting at 1000 keeps the names equally long, f1000 to f1149, and lets the last
            // digit go through 0 to 9, which some cases choose by. Three folders of 150 make 450
            // calls.
            treeCase.make(tree, "d" + std::to_string(folder) + "/f" + std::to_string(1000 + file));
        }
    }
    RecordingUserInterface ui;
    LinuxFileServices files;
    SyncEngine engine(ui, files);
    engine.setWorkers(workers, true);
    engine.SyncFolders(SynchroniseBoth, tree.path("A"), tree.path("B"));
    // Paths differ from tree to tree: keep what follows them.
    for (std::string& line : ui.journal) {
        // A line without the path stays as it is; in the others the first occurrence is cut.
        if (const auto at = line.find(tree.path()); at != std::string::npos) {
            line.erase(at, tree.path().size());
        }
    }
    // f1007 is a plain file in all five cases: in Failures its last character '7' is 55, and 55 %
    // 3 is 1, so no folder is put at its name in B.
    return {ui.journal, tree.listing("B"), tree.listing("A"), tree.readFile("B/d1/f1007")};
}

class OneLookUpAtATimeOrMany : public testing::TestWithParam<TreeCase> {};

TEST_P(OneLookUpAtATimeOrMany, GiveTheSameJournalAndTrees)
{
    const Outcome alone = Synchronise(GetParam(), 1);
    const Outcome many = Synchronise(GetParam(), 8);

    EXPECT_EQ(many.journal, alone.journal);
    EXPECT_EQ(many.listingB, alone.listingB);
    EXPECT_EQ(many.listingA, alone.listingA);
    EXPECT_EQ(many.sample, alone.sample);
    // An empty journal is right when the times count as equal, but B then lists 450 files beside
    // d0, d1 and d2. Three entries or fewer with no journal would mean that two idle runs were
    // compared.
    EXPECT_FALSE(alone.journal.empty() && alone.listingB.size() <= 3) << "the case does something";
}

void write(TempTree& tree, const std::string& relative, FileTime time)
{
    // The content names the side and the time it was written with, so a file copied the wrong way
    // shows in what is read back.
    tree.writeFile(relative, relative + " at " + std::to_string(time.seconds));
    tree.setLastWrite(relative, time);
}

INSTANTIATE_TEST_SUITE_P(Trees, OneLookUpAtATimeOrMany,
                         testing::Values(TreeCase{"NewFilesAndFoldersToCreate",
                                                  [](TempTree& tree, const std::string& name) {
                                                      write(tree, "A/" + name, older);
                                                  }},
                                         TreeCase{"OlderAndNewerTargets",
                                                  [](TempTree& tree, const std::string& name) {
                                                      // The character code of a digit has the digit's
                                                      // parity ('0' is 48), so f1000 is newer in A and
                                                      // f1001 newer in B: copies go both ways within one
                                                      // folder.
                                                      const bool even = name.back() % 2 == 0;
                                                      write(tree, "A/" + name, even ? newer : older);
                                                      write(tree, "B/" + name, even ? older : newer);
                                                  }},
                                         TreeCase{"EqualWithinTwoSeconds",
                                                  [](TempTree& tree, const std::string& name) {
                                                      write(tree, "A/" + name, older);
                                                      // One second later than in A.
                                                      write(tree, "B/" + name, {older.seconds + 1, 0});
                                                  }},
                                         TreeCase{"HiddenFoldersAndFiles",
                                                  [](TempTree& tree, const std::string& name) {
                                                      write(tree, "A/" + name, older);
                                                      write(tree, "A/.hidden/" + name, older);
                                                      write(tree, "A/" + name + ".dot/.file", older);
                                                  }},
                                         TreeCase{"Failures",
                                                  [](TempTree& tree, const std::string& name) {
                                                      write(tree, "A/" + name, older);
                                                      // '0' is 48, so the names ending in 0, 3, 6 and 9
                                                      // meet a folder in B.
                                                      if (name.back() % 3 == 0) {
                                                          tree.build(
                                                              {"B/" + name + "/"}); // a folder where the file should go
                                                      }
                                                      // '5' is 53 and 53 % 3 is 2, so the two kinds of
                                                      // failure fall on different names.
                                                      if (name.ends_with("5")) {
                                                          write(tree, "A/" + name + "x/inner", older);
                                                          write(tree, "B/" + name + "x",
                                                                older); // a file where a folder must be made
                                                      }
                                                  }}),
                         [](const auto& info) { return std::string(info.param.what); });

} // namespace
