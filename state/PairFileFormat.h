#pragma once

#include "engine/PairStore.h"
#include "state/SqliteConnection.h"

#include <cstddef>
#include <map>
#include <stdexcept>
#include <string>

// What a pair file says of itself: the pair's places and what each side held.
struct PairFileSummary {
    PairPlaces places;
    std::size_t filesA = 0;
    std::size_t filesB = 0;
    std::size_t rows = 0;
    // Whether each volume of the pair ignores case, by VolumePlace::volume; none in a file of an older run.
    std::map<std::string, bool> caseOfVolumes{};
};

// A database that is not a pair file of this version.
class ForeignPairFile : public std::runtime_error {
public:
    ForeignPairFile()
        : std::runtime_error("not a pair file")
    {
    }
};

// Makes the tables of a new, empty pair file.
void CreatePairTables(SqliteConnection& connection);
// Throws ForeignPairFile or SqliteError.
PairFileSummary ReadPairSummary(SqliteConnection& connection);
void WritePairSummary(SqliteConnection& connection, const PairFileSummary& summary);

// The rows of the files table, by key, with the columns a PairMemory needs.
SqliteStatement SelectRememberedFiles(SqliteConnection& connection);
