#pragma once

#include "engine/ExclusionRules.h"

#include <string>
#include <string_view>

// How this system's users write rules: '\' separates folders on Windows, where names are found whatever
// their case.
RuleSyntax SystemRuleSyntax();

// The file that keeps the exclusion rules of the pair of these two folders, beside its memory; "" where this
// user has no store folder.
std::string PairRulesFile(const std::string& folderA, const std::string& folderB);

// The pair's rules as the user wrote them; "" when it has none. Throws std::system_error when they cannot
// be read.
std::string PairRulesText(const std::string& folderA, const std::string& folderB);

// Replaces the pair's rules with `text` (none when empty), once every line of it is understood. Throws
// InvalidExclusionRule (the rules stay as they were) or std::runtime_error.
void SetPairRulesText(const std::string& folderA, const std::string& folderB, std::string_view text);

// The pair's rules, read for a run. Throws as PairRulesText does, and InvalidExclusionRule.
ExclusionRules PairExclusions(const std::string& folderA, const std::string& folderB);
