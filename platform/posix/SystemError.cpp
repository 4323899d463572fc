/*
 * Throws whatever errno holds, so callers set or preserve it beforehand.
 */
#include "platform/posix/SystemError.h"

#include <cerrno>

void ThrowSystemError(const std::string& what)
{
    throw std::system_error(errno, std::generic_category(), what);
}
