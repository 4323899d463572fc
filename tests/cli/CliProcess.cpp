#include "tests/cli/CliProcess.h"

// What every system's process gives the same way.

std::string CliProcess::readRest()
{
    std::string rest;
    while (const auto line = readLine()) {
        rest += *line + "\n";
    }
    return rest;
}
