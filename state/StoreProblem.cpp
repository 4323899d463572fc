/*
 * Turns an exception from reading or writing a memory into a short French phrase. Both functions
 * look at the error's dynamic type, then at its code, and fall back on a general phrase with
 * what() in parentheses. Reading matches SQLite codes directly, while writing first brings SQLite
 * and system errors to one errno.
 */
#include "state/StoreProblem.h"
#include "state/PairFileFormat.h"
#include "state/SqliteConnection.h"

#include <sqlite3.h>

#include <cerrno>
#include <system_error>

namespace {

// The errno a refusal of SQLite stands for; 0 where none does.
int SystemErrorOf(int sqliteCode)
{
    switch (sqliteCode) {
    case SQLITE_FULL:
        return ENOSPC;
    case SQLITE_IOERR:
        return EIO;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
        return EACCES;
    }
    return 0;
}

} // namespace

std::string ReadProblem(const std::exception& error)
{
    if (dynamic_cast<const ForeignPairFile*>(&error) != nullptr) {
        return "format inconnu";
    }
    if (const auto* sqlite = dynamic_cast<const SqliteError*>(&error)) {
        switch (sqlite->code) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return "fichier endommagé";
        case SQLITE_IOERR:
            return "erreur de lecture";
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
            return "fichier illisible";
        }
    }
    return std::string("fichier illisible (") + error.what() + ")";
}

std::string WriteProblem(const std::exception& error)
{
    // 0 matches no case below, so an error of another type, or an SQLite code without an errno,
    // ends in the last return.
    int code = 0;
    if (const auto* sqlite = dynamic_cast<const SqliteError*>(&error)) {
        // SQLITE_FULL becomes ENOSPC here and gives "disque plein", as a std::system_error with
        // ENOSPC does.
        code = SystemErrorOf(sqlite->code);
    } else if (const auto* system = dynamic_cast<const std::system_error*>(&error)) {
        code = system->code().value();
    }
    switch (code) {
    case ENOSPC:
#ifdef EDQUOT // Windows tells a full quota as a full disk
    case EDQUOT:
#endif
        return "disque plein";
    case EIO:
        return "erreur d'écriture";
    case EACCES:
    case EPERM:
    case EROFS:
        return "écriture refusée";
    }
    return std::string("écriture impossible (") + error.what() + ")";
}
