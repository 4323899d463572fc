#include "cli/WriteError.h"

#include <windows.h>

#include <cerrno>

void ClearWriteError()
{
    errno = 0;
    SetLastError(ERROR_SUCCESS);
}

// The C runtime reports a reader that went away as EINVAL; Windows itself knows better.
std::error_code LastWriteError()
{
    const DWORD last = GetLastError();
    if (last == ERROR_NO_DATA || last == ERROR_BROKEN_PIPE) {
        return std::make_error_code(std::errc::broken_pipe);
    }
    return {errno, std::generic_category()};
}
