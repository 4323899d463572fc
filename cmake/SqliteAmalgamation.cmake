# SQLite built in from its amalgamation, sqlite3.c and sqlite3.h in DOSSARO_SQLITE_AMALGAMATION, as the
# target SQLite::SQLite3: the cross-build for Windows finds no SQLite to link (scripts/sqlite-for-windows.sh
# makes the amalgamation from Debian's source).
enable_language(C)
add_library(dossaro_sqlite STATIC "${DOSSARO_SQLITE_AMALGAMATION}/sqlite3.c")
target_include_directories(dossaro_sqlite SYSTEM PUBLIC "${DOSSARO_SQLITE_AMALGAMATION}")
# The store loads no extension; SQLite's own code is not ours to warn about.
target_compile_definitions(dossaro_sqlite PRIVATE SQLITE_OMIT_LOAD_EXTENSION)
target_compile_options(dossaro_sqlite PRIVATE -w)
add_library(SQLite::SQLite3 ALIAS dossaro_sqlite)
