#pragma once

#include <optional>
#include <string>
#include <vector>

// The original paths that trash-list (trash-cli) shows below `below`, sorted, with the home trash in
// `dataHome`: what a user sees of the kept versions. Nothing when trash-list is missing.
std::optional<std::vector<std::string>> TrashListed(const std::string& dataHome, const std::string& below);

// Why a test cannot ask trash-list.
inline constexpr const char* TrashListMissing = "trash-list (trash-cli) is not installed";
