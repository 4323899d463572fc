#pragma once

#include <string>
#include <system_error>

// The error of the last failed system call, as an exception.
[[noreturn]] void ThrowSystemError(const std::string& what);
