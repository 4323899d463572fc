/*
 * Defines the SQLite layout of a pair file and carries its summary to and from PairFileSummary.
 * CreatePairTables must run before WritePairSummary, whose inserts rely on the tables being there.
 * A reader goes through ReadPairSummary first, which checks the version, then through
 * SelectRememberedFiles for the rows. Both turn SQLITE_ERROR, which SQLite gives for a missing
 * table or column, into ForeignPairFile and let other codes such as SQLITE_CORRUPT through
 * unchanged.
 */
#include "state/PairFileFormat.h"

#include <sqlite3.h>

#include <optional>
#include <string>

namespace {

// Kept in SQLite's user_version, which is 0 in a database where it was not set, so an empty
// database is refused too.
constexpr std::int64_t version = 1;

// The path comes last: a row is read no further than the columns asked for, so loading a memory never
// decodes the paths.
constexpr const char* tables = R"(
    CREATE TABLE pair(pathA TEXT NOT NULL, pathB TEXT NOT NULL,
                      volumeA TEXT, withinA TEXT, volumeB TEXT, withinB TEXT,
                      filesA INTEGER NOT NULL, filesB INTEGER NOT NULL, rows INTEGER NOT NULL);
    CREATE TABLE files(key INTEGER PRIMARY KEY, sizeA INTEGER, secondsA INTEGER,
                       sizeB INTEGER, secondsB INTEGER, path TEXT NOT NULL);
    CREATE TABLE volumes(volume TEXT PRIMARY KEY, ignoresCase INTEGER NOT NULL);
)";

std::optional<VolumePlace> VolumeAt(const SqliteStatement& row, int column)
{
    if (row.isNull(column)) {
        return std::nullopt;
    }
    return VolumePlace{row.text(column), row.text(column + 1)};
}

// Fills two parameters, index and index + 1: 3 covers volumeA and withinA, 5 covers volumeB and
// withinB. A missing place sets both to NULL, and VolumeAt tests the first of the two when reading
// back.
void BindVolume(SqliteStatement& statement, int index, const std::optional<VolumePlace>& place)
{
    if (place) {
        statement.bind(index, place->volume);
        statement.bind(index + 1, place->pathWithin);
    } else {
        statement.bindNull(index);
        statement.bindNull(index + 1);
    }
}

// Added after the first files were written: a file without the table still loads, and an older program reads a
// file with it.
std::map<std::string, bool> ReadCaseOfVolumes(SqliteConnection& connection)
{
    std::map<std::string, bool> caseOfVolumes;
    try {
        SqliteStatement row = connection.prepare("SELECT volume, ignoresCase FROM volumes");
        while (row.step()) {
            caseOfVolumes[row.text(0)] = row.integer(1) != 0;
        }
    } catch (const SqliteError& error) {
        // SQLITE_ERROR is what prepare gives for the missing table. It has to stop here: passed
        // on, it would make ReadPairSummary refuse the whole file as foreign.
        if (error.code != SQLITE_ERROR) {
            throw;
        }
    }
    return caseOfVolumes;
}

} // namespace

void CreatePairTables(SqliteConnection& connection)
{
    connection.execute((std::string(tables) + "PRAGMA user_version = " + std::to_string(version)).c_str());
}

PairFileSummary ReadPairSummary(SqliteConnection& connection)
{
    // Tested before the tables are touched, so a file of another version is refused even if its
    // tables look alike.
    if (connection.integer("PRAGMA user_version") != version) {
        throw ForeignPairFile();
    }
    try {
        SqliteStatement row = connection.prepare(
            "SELECT pathA, pathB, volumeA, withinA, volumeB, withinB, filesA, filesB, rows FROM pair");
        if (!row.step()) {
            throw ForeignPairFile();
        }
        PairFileSummary summary{{row.text(0), row.text(1), VolumeAt(row, 2), VolumeAt(row, 4)},
                                static_cast<std::size_t>(row.integer(6)),
                                static_cast<std::size_t>(row.integer(7)),
                                static_cast<std::size_t>(row.integer(8))};
        summary.caseOfVolumes = ReadCaseOfVolumes(connection);
        return summary;
    } catch (const SqliteError& error) {
        // A table or column of another shape.
        if (error.code == SQLITE_ERROR) {
            throw ForeignPairFile();
        }
        throw;
    }
}

void WritePairSummary(SqliteConnection& connection, const PairFileSummary& summary)
{
    SqliteStatement insert = connection.prepare("INSERT INTO pair VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, summary.places.pathA);
    insert.bind(2, summary.places.pathB);
    BindVolume(insert, 3, summary.places.volumeA);
    BindVolume(insert, 5, summary.places.volumeB);
    insert.bind(7, static_cast<std::int64_t>(summary.filesA));
    insert.bind(8, static_cast<std::int64_t>(summary.filesB));
    insert.bind(9, static_cast<std::int64_t>(summary.rows));
    insert.step();
    SqliteStatement insertCase = connection.prepare("INSERT INTO volumes VALUES (?, ?)");
    for (const auto& [volume, ignoresCase] : summary.caseOfVolumes) {
        insertCase.bind(1, volume);
        insertCase.bind(2, std::int64_t{ignoresCase ? 1 : 0});
        insertCase.step();
        // SQLite refuses to bind a statement that was stepped and not reset, so this must come
        // before the next volume.
        insertCase.reset();
    }
}

// Preparing alone checks the table and its columns, so a caller can test a file without reading a
// row.
SqliteStatement SelectRememberedFiles(SqliteConnection& connection)
{
    try {
        return connection.prepare("SELECT key, sizeA, secondsA, sizeB, secondsB FROM files");
    } catch (const SqliteError& error) {
        if (error.code == SQLITE_ERROR) {
            throw ForeignPairFile();
        }
        throw;
    }
}
