#pragma once

#include <cstdio>
#include <ctime>
#include <string>
#include <system_error>

// What JournalArchive does its own way on each system (platform/posix/, platform/windows/).

// `name` in `folder`, as the system writes paths.
std::string PathInFolder(const std::string& folder, const std::string& name);

// Makes `folder` and the folders missing above it (private to the user where the system has modes), for
// this user alone; "" when it is ready, else why not, for a line of the journal.
std::string MakeJournalFolder(const std::string& folder);

// A new file at `path`, open for writing bytes as they are (lines end in LF), never over something that
// stands there already (then nullptr and std::errc::file_exists in `error`).
std::FILE* CreateJournalFile(const std::string& path, std::error_code& error);

// `time` as the local time of this computer.
std::tm LocalTimeOf(std::time_t time);
