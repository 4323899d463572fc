/*
 * Wraps SQLite's C interface so that destructors free statements and connections, and refusals
 * arrive as SqliteError. A statement is prepared from a connection, bound, stepped until it
 * returns false, and reset before it is bound again. Parameters count from 1, columns from 0.
 */
#include "state/SqliteConnection.h"

#include <sqlite3.h>

#include <utility>

namespace {

[[noreturn]] void Throw(sqlite3* database, int result)
{
    // Connections turn extended codes on, and the low byte of those is the primary code:
    // SQLITE_IOERR_READ, 266, becomes 10, SQLITE_IOERR. Callers can so compare with primary codes.
    throw SqliteError(result & 0xff, database != nullptr ? sqlite3_errmsg(database) : sqlite3_errstr(result));
}

} // namespace

SqliteStatement::SqliteStatement(sqlite3* database, const char* sql)
    : database(database)
{
    if (const int result = sqlite3_prepare_v2(database, sql, -1, &statement, nullptr); result != SQLITE_OK) {
        Throw(database, result);
    }
}

// The source is left with a null statement, which sqlite3_finalize ignores.
SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : database(other.database)
    , statement(std::exchange(other.statement, nullptr))
{
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(statement);
}

void SqliteStatement::bind(int index, std::int64_t value)
{
    if (const int result = sqlite3_bind_int64(statement, index, value); result != SQLITE_OK) {
        Throw(database, result);
    }
}

void SqliteStatement::bind(int index, std::string_view text)
{
    // A view whose data pointer is null binds NULL, not an empty text.
    const int result = sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    if (result != SQLITE_OK) {
        Throw(database, result);
    }
}

void SqliteStatement::bindNull(int index)
{
    if (const int result = sqlite3_bind_null(statement, index); result != SQLITE_OK) {
        Throw(database, result);
    }
}

bool SqliteStatement::step()
{
    const int result = sqlite3_step(statement);
    if (result == SQLITE_ROW) {
        return true;
    }
    if (result == SQLITE_DONE) {
        return false;
    }
    Throw(database, result);
}

void SqliteStatement::reset()
{
    // The result is dropped because it repeats the failure of the last step, which step() has
    // thrown already. Bindings keep their values.
    sqlite3_reset(statement);
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(statement, column) == SQLITE_NULL;
}

std::int64_t SqliteStatement::integer(int column) const
{
    return sqlite3_column_int64(statement, column);
}

std::string SqliteStatement::text(int column) const
{
    const auto* characters = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    // The byte count is taken after sqlite3_column_text, which may convert the value and so change
    // its length.
    return characters != nullptr ? std::string(characters, sqlite3_column_bytes(statement, column)) : std::string();
}

SqliteConnection::SqliteConnection(const std::string& path, int flags)
{
    if (const int result = sqlite3_open_v2(path.c_str(), &database, flags | SQLITE_OPEN_NOMUTEX, nullptr);
        result != SQLITE_OK) {
        // The message is copied before the close because it belongs to the handle. SQLite can give
        // a handle even on failure, and no destructor runs for a constructor that throws.
        const SqliteError error(result & 0xff, database != nullptr ? sqlite3_errmsg(database) : sqlite3_errstr(result));
        sqlite3_close(database);
        throw error;
    }
    sqlite3_extended_result_codes(database, 1);
}

SqliteConnection::~SqliteConnection()
{
    // The statements must be gone by now: with one left, sqlite3_close returns SQLITE_BUSY and
    // closes nothing.
    sqlite3_close(database);
}

void SqliteConnection::execute(const char* sql)
{
    if (const int result = sqlite3_exec(database, sql, nullptr, nullptr, nullptr); result != SQLITE_OK) {
        Throw(database, result);
    }
}

std::int64_t SqliteConnection::integer(const char* sql)
{
    SqliteStatement statement = prepare(sql);
    return statement.step() ? statement.integer(0) : 0;
}
