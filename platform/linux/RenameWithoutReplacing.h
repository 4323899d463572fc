#pragma once

// Renames `from` in the folder `fromFd` to `to` in the folder `toFd`, never over something already there
// (errno EEXIST then). Some file systems, FUSE ones among them, know no RENAME_NOREPLACE: there the name is
// looked at once more just before a plain rename. False with errno set on failure.
bool RenameWithoutReplacing(int fromFd, const char* from, int toFd, const char* to);
