#pragma once

#include <cstdint>

// Copies content from one open file into another, from their current offsets.

// Returns false, having copied nothing, when the kernel cannot copy between these two files.
// Stops at EOF or once `size` bytes are copied (0: to EOF).
bool CopyInKernel(int from, int to, std::uint64_t size);
// Up to `length` bytes, or to the end when `length` is 0, through a buffer of the process.
void CopyThroughBuffer(int from, int to, std::uint64_t length);
