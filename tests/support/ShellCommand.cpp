/*
 * Runs shell commands through popen and gathers their output before asking for the exit status.
 */
#include "tests/support/ShellCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

CommandResult RunCommand(const std::string& command)
{
    FILE* const output = popen((command + " 2>&1").c_str(), "r");
    if (output == nullptr) {
        return {-1, std::strerror(errno)};
    }
    CommandResult result;
    char buffer[256];
    // Read to the end before pclose: closing the pipe early would lose output and could kill a
    // command still writing.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, output)) > 0;) {
        result.output.append(buffer, got);
    }
    result.status = pclose(output);
    return result;
}

std::string FailureOf(const std::string& command)
{
    // A command that fails without a word yields its own text and " failed", so that "" means
    // success and nothing else.
    CommandResult result = RunCommand(command);
    return result.status == 0 ? "" : result.output.empty() ? command + " failed" : std::move(result.output);
}
