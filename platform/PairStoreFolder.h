#pragma once

#include <string>

// Where the memory of each pair of folders is kept for this user, created when missing: under the user's
// state folder, never inside a chosen folder.
std::string PairStoreFolder();
