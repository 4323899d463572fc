#pragma once

#include "engine/SyncEngine.h"
#include "tests/support/LocalTime.h"
#include "tests/support/MemoryFileServices.h"
#include "tests/support/MemoryTree.h"
#include "tests/support/RecordingUserInterface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Folders A and B in a tree in memory, chosen on both sides, and an engine over it: for what the engine
// decides and reports, which needs no real file system.
class MemoryEngineFixture : public testing::Test {
protected:
    MemoryEngineFixture() { tree.build({"A/", "B/"}); }

    MemoryTree tree;
    // The folders the runs are given.
    std::string chosenA = tree.path("A");
    std::string chosenB = tree.path("B");
    RecordingUserInterface ui;
    MemoryFileServices files{tree};
    SyncEngine engine{ui, files};
};

using Lines = std::vector<std::string>;
