#pragma once

#include "Dirscan.h"

#include <cstdint>
#include <string>
#include <vector>

// The entries of one open folder, in name order, with their attribute bits: a name starting with a dot is
// hidden, a folder is a directory (links followed), read-only means the owner may not write. Only
// folders and regular files are listed: FIFOs, sockets, devices and dangling links never are.
// Links of another user than this process's and root are not followed: their names go to `refusedLinks`.
// Entries sharing a bit with the hidden/system/volume/folder bits that `wanted` lacks are left out.
// `error` gets the errno of the first thing that could not be read (0 when everything could); what
// could be read is still listed.
std::vector<TSearchRec> ListFolder(int folderFd, std::uint32_t wanted, int& error,
                                   std::vector<std::string>& refusedLinks);
