/*
 * Checks how ReportOutcome turns the result of a run into an exit status and a text on the error
 * stream. Small builders fill a RunOutcome, each table row pairs one with the status and exact
 * text expected, and one parameterised test compares both. Conflicts alone still give 0, while a
 * failure beside them gives 1.
 */
#include "cli/OutcomeReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

// A non-zero emptiedFolder, such as 'B', makes the report add the --forget-pair line after the
// refusal; with 0 the refusal stands alone.
RunOutcome Refused(std::string refusal, char emptiedFolder = 0)
{
    RunOutcome outcome;
    outcome.refusal = std::move(refusal);
    outcome.emptiedFolder = emptiedFolder;
    return outcome;
}

// Leaves passes untouched, so a caller that needs a copy on record must add the pass itself.
RunOutcome Ran(std::size_t failures, std::size_t conflicts, bool clockShifted = false, bool interrupted = false)
{
    RunOutcome outcome;
    outcome.started = true;
    outcome.failures = failures;
    outcome.conflicts = conflicts;
    outcome.clockShifted = clockShifted;
    outcome.interrupted = interrupted;
    return outcome;
}

// A synchronisation whose second pass found B's clock moved, after its first copied a file into B.
RunOutcome CopiedThenStopped()
{
    RunOutcome outcome = Ran(1, 0, true, true);
    // One file copied from A into B: the status expected is then 1, not the 2 of a shifted clock
    // with nothing copied.
    outcome.passes.push_back({'A', 'B', 1});
    return outcome;
}

const std::string clockHint =
    "Si l'heure n'a pas changé et que ces fichiers ont bien été modifiés, relancez avec --forget-pair.\n";

struct Report {
    const char* name;
    RunOutcome outcome;
    int exitStatus;
    std::string err;
};

class OutcomeReportTest : public testing::TestWithParam<Report> {};

} // namespace

TEST_P(OutcomeReportTest, ExitStatusAndWhatToDo)
{
    std::ostringstream err;

    EXPECT_EQ(ReportOutcome(GetParam().outcome, err), GetParam().exitStatus);
    EXPECT_EQ(err.str(), GetParam().err);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, OutcomeReportTest,
    testing::Values(
        Report{"done", Ran(0, 0), 0, ""}, Report{"conflicts alone", Ran(0, 3), 0, ""},
        Report{"conflicts and a failure", Ran(1, 3), 1, ""}, Report{"interrupted", Ran(0, 0, false, true), 1, ""},
        // Its journal line tells why; nothing was copied.
        Report{"clock shifted", Ran(1, 0, true), 2, clockHint},
        Report{"clock shifted after a pass that copied", CopiedThenStopped(), 1, clockHint},
        Report{"refused", Refused("Répertoire A non choisi."), 2, "Répertoire A non choisi.\n"},
        Report{"emptied folder",
               Refused("Répertoire B vide alors qu'il contenait 12 fichiers à la dernière synchronisation : /mnt/clé",
                       'B'),
               2,
               "Répertoire B vide alors qu'il contenait 12 fichiers à la dernière synchronisation : /mnt/clé\n"
               "Si ce dossier a été vidé exprès, relancez avec --forget-pair.\n"}),
    [](const testing::TestParamInfo<Report>& info) {
        // GoogleTest takes only letters, digits and underscores here, and no duplicates: "clock
        // shifted" becomes "clock_shifted", but a hyphen in a row's name would be rejected.
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });
