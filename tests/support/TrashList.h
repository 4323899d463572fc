#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

// The original paths that trash-list (trash-cli) shows below `below`, sorted, with the home trash in
// `dataHome`: what a user sees of the kept versions. Run as the user `asUser` (and their group of the same
// number, without others) when given, as that user sees them. Nothing when trash-list is missing.
std::optional<std::vector<std::string>> TrashListed(const std::string& dataHome, const std::string& below,
                                                    std::optional<uid_t> asUser = std::nullopt);

// Why a test cannot ask trash-list.
inline constexpr const char* TrashListMissing = "trash-list (trash-cli) is not installed";
