#pragma once

#include "engine/PairStore.h"

#include <string>

// The files of one pair in the store folder: its memory, the generation before it, and the next one
// while a run writes it.
struct PairFiles {
    // The files named after both paths of `places`.
    PairFiles(const std::string& folder, const PairPlaces& places);
    // The files of the memory at `current`.
    explicit PairFiles(std::string current);

    std::string current;  // <name>.sqlite
    std::string previous; // <name>.previous.sqlite
    std::string next;     // <name>.sqlite.new
    std::string rules;    // <name>.rules: the pair's exclusion rules, as the user wrote them; kept when it is forgotten
};

// True when the memory of `stored` belongs to the pair now at `places`: a drive mounted elsewhere keeps
// its volume place, and one side may have kept its path.
bool SamePairElsewhere(const PairPlaces& stored, const PairPlaces& places);

// The memory in `folder`, under another name, of the pair now at `places`; "" when none. Files that
// cannot be read are passed over: they may be another pair's.
std::string FindPairElsewhere(const std::string& folder, const PairPlaces& places);

// Renames an unreadable memory to `<file>.damaged-YYYYMMDD-HHMMSS`; where it went, or "" when it could not.
std::string SetAside(const std::string& file);

// Makes the written file `files.next` the memory in one step: the current memory, or `replaced` where
// the pair was found under another name, becomes the previous generation. A crash at any point leaves a
// memory in place. Throws std::system_error.
void PutInPlace(const PairFiles& files, const std::string& replaced);

void RemovePairFiles(const PairFiles& files);
