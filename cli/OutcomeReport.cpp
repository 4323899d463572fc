#include "cli/OutcomeReport.h"
#include "cli/ExitStatus.h"

int ReportOutcome(const RunOutcome& outcome, std::ostream& err)
{
    if (!outcome.refusal.empty()) {
        err << outcome.refusal << '\n';
        // Most often a drive not plugged in; a folder emptied on purpose is the user's to confirm.
        if (outcome.emptiedFolder != 0) {
            err << "Si ce dossier a été vidé exprès, relancez avec --forget-pair.\n";
        }
        err << std::flush;
    }
    if (outcome.clockShifted) {
        err << "Si l'heure n'a pas changé et que ces fichiers ont bien été modifiés, relancez avec --forget-pair.\n"
            << std::flush;
    }
    // Nothing written: the same command can simply be given again.
    if (!outcome.started || (outcome.clockShifted && !outcome.wroteAnything())) {
        return exitNothingDone;
    }
    return outcome.interrupted || outcome.failures > 0 ? exitFailed : exitDone;
}
