#pragma once

#include "engine/FileServices.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What keeps a file system that follows `rule` from holding `name`, in words ("caractère « : »"); none
// when it can hold it. Found before any copy, so that a drive never answers with a raw error or a name
// quietly altered into another's.
std::optional<std::string> NameProblem(std::string_view name, FileSystemTraits::NameRule rule);

// The name with its ASCII letters in lower case: what two names meet on, on a drive that ignores case.
std::string CaseFolded(std::string_view name);

// Of `names`, those that another name before them matches but for its case, by their place in `names`.
std::vector<std::size_t> CaseTwins(const std::vector<std::string_view>& names);
