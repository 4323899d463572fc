#pragma once

#include <string_view>

// Whether `name` matches `mask` as fnmatch() with FNM_PERIOD has it: '*', '?', bracket classes and '\' escapes,
// a leading dot matched only by a dot. "*.*" asks for every name, names without a dot included.
bool MatchesMask(std::string_view name, std::string_view mask);
