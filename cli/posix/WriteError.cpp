/*
 * Takes the reason for a failed write from errno.
 */
#include "cli/WriteError.h"

#include <cerrno>

void ClearWriteError()
{
    errno = 0;
}

std::error_code LastWriteError()
{
    return {errno, std::generic_category()};
}
