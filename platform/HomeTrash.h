#pragma once

#include <string>

// The address the desktop opens its own trash with ("trash:/"; Windows' Recycle Bin has one of its own).
std::string DesktopTrashAddress();

// The folder where the desktop's trash keeps the files of the home drive, for a front to open when the
// desktop cannot show its trash itself; empty when no home folder is known or the trash is no such folder.
std::string HomeTrashFiles();
