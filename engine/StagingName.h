#pragma once

#include <string>
#include <string_view>

// Where a copy is written before it replaces its target: a hidden name in the target's folder,
// the same for the same target, so a later copy of that file overwrites what a crash left behind.
std::string StagingPathFor(const std::string& targetPath);

// Temporaries are never taken for files of the tree.
bool IsStagingName(std::string_view name);
