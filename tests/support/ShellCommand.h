#pragma once

#include <string>

// Runs a shell command; returns what it printed when it fails, "" when it succeeds.
std::string FailureOf(const std::string& command);
