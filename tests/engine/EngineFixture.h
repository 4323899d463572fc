#pragma once

#include "PosixFileServices.h"
#include "RecordingUserInterface.h"
#include "SyncEngine.h"
#include "TempTree.h"

#include <gtest/gtest.h>

// Folders A and B in a temporary tree, chosen on both sides, and an engine over the real file system.
class EngineFixture : public testing::Test {
protected:
    EngineFixture()
    {
        tree.build({"A/", "B/"});
        ui.folderA = tree.path("A");
        ui.folderB = tree.path("B");
    }

    // The folder of side B as journal lines show it.
    std::string folderB(const std::string& relative = "") const { return tree.path("B") + "/" + relative; }

    TempTree tree;
    RecordingUserInterface ui;
    PosixFileServices files;
    SyncEngine engine{ui, files};
};

using Lines = std::vector<std::string>;
