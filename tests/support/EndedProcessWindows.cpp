/*
 * Starts a short-lived cmd.exe, waits for its end and returns the id it had.
 */
#include "tests/support/EndedProcess.h"

#include <windows.h>

#include <stdexcept>
#include <string>

// A command interpreter that exits at once, waited for and let go.
pid_t EndedProcessId()
{
    // CreateProcessW may write into its command line, so it gets a mutable buffer rather than a
    // literal.
    std::wstring command = L"cmd.exe /c exit";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &process)) {
        throw std::runtime_error("cannot start cmd.exe");
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<pid_t>(process.dwProcessId);
}
