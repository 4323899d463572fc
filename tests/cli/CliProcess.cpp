/*
 * Rebuilds text from single lines, so each line of a result ends in '\n' even where the source's
 * last one did not.
 */
#include "tests/cli/CliProcess.h"

#include <sstream>

// What every system's process gives the same way.

std::string CliProcess::readRest()
{
    std::string rest;
    while (const auto line = readLine()) {
        rest += *line + "\n";
    }
    return rest;
}

std::string PrintedLinesOf(const std::string& keptJournal)
{
    std::istringstream lines(keptJournal);
    std::string line;
    while (std::getline(lines, line) && !line.empty()) {
        // the heading
    }
    std::string printed;
    while (std::getline(lines, line) && !line.empty()) {
        // Without a tab, npos + 1 wraps to 0 and the whole line is kept.
        printed += line.substr(line.find('\t') + 1) + "\n";
    }
    return printed;
}
