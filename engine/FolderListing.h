#pragma once

#include "Dirscan.h"

#include <cstdint>
#include <string>
#include <vector>

// The entries of one folder, in name order, with their attribute bits: a name starting with a dot is
// hidden, a folder is a directory (links followed), read-only means the owner may not write. Only
// folders and regular files are listed: FIFOs, sockets, devices and dangling links never are.
// Entries sharing a bit with the hidden/system/volume/folder bits that `wanted` lacks are left out.
// A folder that cannot be listed, or a listing that fails part-way, simply yields fewer entries.
std::vector<TSearchRec> ListFolder(const std::string& folder, std::uint32_t wanted);
