#pragma once

#include <string>
#include <system_error>

// The error value of the generic category that a Win32 error code stands for, as the engine reads errors.
std::errc ErrcOfWin32(unsigned long win32Error);

// A Win32 error code, as an exception in the generic category.
[[noreturn]] void ThrowWin32Error(unsigned long win32Error, const std::string& what);
// The error of the last failed Win32 call (GetLastError), likewise.
[[noreturn]] void ThrowLastError(const std::string& what);
