#pragma once

#include <string>

// Where the memory of each pair of folders is kept for this user, created when missing: under the user's
// state folder, never inside a chosen folder.
std::string PairStoreFolder();

// Makes the store folder `folder` ready for this user alone, made when missing if `create` says so: "" when
// it may be used (or is missing and not to be made), else why not, for a line of the journal.
std::string PreparePairStoreFolder(const std::string& folder, bool create);
