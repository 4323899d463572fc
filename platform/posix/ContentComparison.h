#pragma once

// Whether two open files, read from their starts, hold the same bytes. Throws std::system_error when one
// cannot be read.
bool SameBytes(int firstFd, int secondFd);
