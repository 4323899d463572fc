#include "platform/ThisComputer.h"
#include "platform/windows/WidePath.h"

#include <windows.h>

std::string ComputerName()
{
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(name, &length)) {
        return {};
    }
    return Utf8(std::wstring(name, length));
}

std::string UserName()
{
    wchar_t name[256 + 1] = {};
    DWORD length = 256 + 1;
    if (!GetUserNameW(name, &length) || length == 0) {
        return {};
    }
    // The length counts the terminating null.
    return Utf8(std::wstring(name, length - 1));
}

// A process that ended may still be held open by another: its exit code tells.
bool HasProcessEnded(pid_t pid)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) {
        return GetLastError() == ERROR_INVALID_PARAMETER;
    }
    DWORD exitCode = 0;
    const bool ended = GetExitCodeProcess(process, &exitCode) && exitCode != STILL_ACTIVE;
    CloseHandle(process);
    return ended;
}
