#pragma once

#include "engine/PairStore.h"

#include <string>
#include <string_view>

// The exclusion rules of the pair at `places`, kept as a text file beside its memory in the store folder
// `folder`, for a person to read and edit: what is written there, "" when the pair has none. Throws
// std::system_error when the file is there but cannot be read.
std::string ReadPairRules(const std::string& folder, const PairPlaces& places);

// Replaces them in one step, the rules before kept beside them; an empty text removes them. Throws
// std::system_error.
void WritePairRules(const std::string& folder, const PairPlaces& places, std::string_view text);
