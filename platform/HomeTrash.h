#pragma once

#include <string>

// The folder where the desktop's trash keeps the files of the home drive, for a front to open when the
// desktop cannot show its trash itself; empty when no home folder is known.
std::string HomeTrashFiles();
