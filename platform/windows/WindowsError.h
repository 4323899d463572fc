#pragma once

#include <string>
#include <system_error>

// The error value of the generic category that a Win32 error code stands for, as the engine reads errors.
std::errc ErrcOfWin32(unsigned long win32Error);

// The error of the last failed Win32 call (GetLastError), as an exception in the generic category.
[[noreturn]] void ThrowLastError(const std::string& what);
