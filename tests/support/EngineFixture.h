#pragma once

#include "engine/SyncEngine.h"
#include "platform/StagingName.h"
#include "platform/linux/LinuxFileServices.h"
#include "tests/support/EndedProcess.h"
#include "tests/support/RecordingUserInterface.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

// Folders A and B in a temporary tree, chosen on both sides, and an engine over the real file system.
class EngineFixture : public testing::Test {
protected:
    EngineFixture() { tree.build({"A/", "B/"}); }

    // The folder of side B as journal lines show it.
    std::string folderB(const std::string& relative = "") const { return tree.path("B") + "/" + relative; }

    TempTree tree;
    // The folders the runs are given.
    std::string chosenA = tree.path("A");
    std::string chosenB = tree.path("B");
    // Replaced versions go to a trash inside the tree, on the tree's file system, never the real one.
    const std::string dataHome = [this] {
        tree.build({"data/"});
        return tree.path("data");
    }();
    const ScopedVariable dataHomeVariable{"XDG_DATA_HOME", dataHome.c_str()};
    RecordingUserInterface ui;
    LinuxFileServices files;
    SyncEngine engine{ui, files};
};

using Lines = std::vector<std::string>;

// The journal of a run whose only line says the copy of `name` into B failed, its old version not kept.
inline void ExpectVersionNotKept(const Lines& journal, const std::string& name)
{
    ASSERT_EQ(journal.size(), 1u) << testing::PrintToString(journal);
    EXPECT_TRUE(journal[0].starts_with("Échec de la copie du fichier " + name +
                                       " dans B : impossible de conserver l'ancienne version ("))
        << journal[0];
}

// The name of a copy staged on this computer by a run that has ended, as a killed run leaves it.
inline std::string EndedRunsStagedName()
{
    return StagingName::make(StagingName::thisHost(), EndedProcessId(), 1, 1);
}
