#pragma once

#include <cstddef>
#include <string_view>

// Whether `name` matches `mask` as fnmatch() with FNM_PERIOD has it: '*', '?', bracket classes and '\' escapes,
// a leading dot matched only by a dot. "*.*" asks for every name, names without a dot included.
bool MatchesMask(std::string_view name, std::string_view mask);

// Whether the bracket class opening at mask[at] ('[') holds `c`; `end` gets the position after its ']'. A '['
// with no closing ']' is no class: false with `end` at 0, and it stands for itself.
bool BracketClassHolds(std::string_view mask, std::size_t at, char c, std::size_t& end);
