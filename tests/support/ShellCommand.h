#pragma once

#include <string>

struct CommandResult {
    int status = -1;    // as pclose gives it; 0 when the command succeeded
    std::string output; // what it printed, errors included
};

// Runs a command through the shell.
CommandResult RunCommand(const std::string& command);
// Runs a command through the shell; returns what it printed when it fails, "" when it succeeds.
std::string FailureOf(const std::string& command);
