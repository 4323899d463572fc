#pragma once

#include <cstdio>
#include <ctime>
#include <string>
#include <system_error>
#include <vector>

// The program's own files (the memory of pairs, the kept journals), in folders of this user alone, written so
// that a crash or a full disk never leaves a half-written file in place of the last good one. Paths are UTF-8.
// The file and folder calls are each system's (platform/posix/, platform/windows/).

// Makes `folder` (absolute) and the folders missing above it for this user alone (mode 0700 where the system
// has modes). Returns "" when it may be used; else why not, in French, for a line of the journal: it could
// not be made, it is a link, not a folder or another user's, or (POSIX) others can reach it (PrepareOwnFolder).
std::string MakePrivateFolder(const std::string& folder);

// `name` in `folder`, as the system writes paths.
std::string PrivatePath(const std::string& folder, const std::string& name);

// The names of the plain files of `folder` (no link, no folder); none when it cannot be listed.
std::vector<std::string> PrivateFileNames(const std::string& folder);

// Whether anything, even a broken link, stands at `path`.
bool PrivateFileExists(const std::string& path);

// Removes the file at `path`; one already gone is no error. Throws std::system_error.
void RemovePrivateFile(const std::string& path);

// Renames `from` to `to`; false when it could not.
bool RenamePrivateFile(const std::string& from, const std::string& to);

// A new file at `path` for this user alone, open for writing bytes as they are (lines end in LF), never over
// something that stands there already (then nullptr and std::errc::file_exists in `error`).
std::FILE* CreatePrivateFile(const std::string& path, std::error_code& error);

// The file at `path`, open for reading its bytes as they are; nullptr with the reason in `error` when it cannot be.
std::FILE* OpenPrivateFile(const std::string& path, std::error_code& error);

// Writes the content of the closed file `path` through to its disk. Throws std::system_error.
void FlushToDisk(const std::string& path);

// Puts the file `written` (flushed to disk) at `target` in one step. The file at `kept` (the one at `target`,
// or one of the same folder that `written` replaces), when there is one, becomes `previous` first, under a
// second name where the system allows, so that a crash at any point leaves a file at `target` or `kept`. The
// names are flushed to disk where the system allows. Throws std::system_error; where `written` could not be
// put in place, `target` is left as it was.
void ReplaceKeepingPrevious(const std::string& written, const std::string& target, const std::string& kept,
                            const std::string& previous);

// `time` as the local time of this computer, for the stamps in their names.
std::tm LocalTimeOf(std::time_t time);
