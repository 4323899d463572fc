#pragma once

#include "engine/ExclusionRules.h"

#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// A file of rules, or standard input for "-": its text; throws std::runtime_error when it cannot be read.
std::string ReadRulesFile(const std::string& path, std::istream& in);

// "exclusions A B [--set FILE]" and "explain A B PATH" (without the program name): their exit status, or none
// when `arguments` is neither command.
std::optional<int> RunExclusionCommand(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
                                       std::ostream& err);
