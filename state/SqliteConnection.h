#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// What SQLite refused, with its primary result code (SQLITE_CORRUPT, SQLITE_FULL, ...).
class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, const std::string& message)
        : std::runtime_error(message)
        , code(code)
    {
    }
    const int code;
};

// One prepared statement; its text bindings are not copied and must outlive the next step().
class SqliteStatement {
public:
    SqliteStatement(sqlite3* database, const char* sql);
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&&) = delete;
    ~SqliteStatement();

    void bind(int index, std::int64_t value);
    void bind(int index, std::string_view text);
    void bindNull(int index);
    // True while it gives a row; false once done.
    bool step();
    void reset();

    bool isNull(int column) const;
    std::int64_t integer(int column) const;
    std::string text(int column) const;

private:
    sqlite3* database;
    sqlite3_stmt* statement = nullptr;
};

// An open database file; used by one thread at a time.
class SqliteConnection {
public:
    // `flags`: SQLITE_OPEN_READONLY, or SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE.
    SqliteConnection(const std::string& path, int flags);
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;
    ~SqliteConnection();

    void execute(const char* sql);
    SqliteStatement prepare(const char* sql) { return SqliteStatement(database, sql); }
    // The first column of the first row of `sql`.
    std::int64_t integer(const char* sql);

private:
    sqlite3* database = nullptr;
};
