/*
 * Copies the same two files twice, with the terminal flag on and then off, into string streams, so
 * that the journal and the progress can be checked apart.
 */
#include "cli/CliUserInterface.h"
#include "engine/SyncEngine.h"
#include "platform/linux/LinuxFileServices.h"
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

#include <sstream>

TEST(CliProgress, ShownOnlyOnStandardErrorAndErasedAtTheEnd)
{
    TempTree tree;
    tree.build({"A/one", "A/two", "B/"});
    for (const bool terminal : {true, false}) {
        std::ostringstream out;
        std::ostringstream err;
        CliUserInterface ui(out, err, terminal);
        LinuxFileServices files;
        // Each pass has its own target, B/1 then B/0, so the second still has both files to copy.
        SyncEngine(ui, files).SyncFolders(UpdateBFromA, tree.path("A"), tree.path("B/" + std::to_string(terminal)));

        EXPECT_EQ(out.str().find('\033'), std::string::npos);
        EXPECT_TRUE(out.str().ends_with("Mise à jour de B terminée.\n"));
        if (terminal) {
            EXPECT_NE(err.str().find("1 fichier(s) trouvé(s)"), std::string::npos) << err.str();
            // "\r" returns to the start of the line and "\033[K" clears it to its end.
            EXPECT_TRUE(err.str().ends_with("\r\033[K")) << "the last progress line must be erased";
        } else {
            EXPECT_EQ(err.str(), "");
        }
    }
}
