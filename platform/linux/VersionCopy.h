#pragma once

#include <string>

// Puts a copy of the file `name` of the open folder `folderFd` at `copyName` in the open folder `toFd`, with
// its permission bits and times: a clone sharing its blocks where the file system can (FICLONE), else a copy
// of its content, flushed to disk; a symbolic link is copied as the link. Throws std::system_error, leaving
// nothing at `copyName`, when it cannot (no space, ...).
void CopyVersion(int folderFd, const std::string& name, int toFd, const std::string& copyName);
