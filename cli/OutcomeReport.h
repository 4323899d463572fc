#pragma once

#include "engine/RunOutcome.h"

#include <ostream>

// Says on `err` why a run did not start, with what the user can do about it, and gives the exit status
// the outcome calls for: 2 when nothing was copied (refused, or stopped on a clock shift), 1 when
// something failed or the run was cut short, 0 otherwise. Conflicts alone are no failure.
int ReportOutcome(const RunOutcome& outcome, std::ostream& err);
