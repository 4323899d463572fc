#pragma once

#include <string>

// Makes ready `folder` (absolute), one of the program's own (the memory of pairs, the kept journals), for
// this user alone; missing folders are made (mode 0700) when `create` says so. It may be used only when
// every folder on the way is this user's or root's and open to no one else's writing (sticky folders
// excepted), any link on the way may be followed (MayFollowLink), and the folder itself is this user's:
// anyone else could read, replace or redirect what the program keeps there, and a run as root must never
// write through a user's links. Returns "" when it may be used, or is missing and not to be made; else why
// not, in French, for a line of the journal.
std::string PrepareOwnFolder(const std::string& folder, bool create);
