#include "cli/CliCommand.h"
#include "platform/windows/WidePath.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <iostream>

namespace {

// The arguments as typed, in UTF-8, without the program's name: main's own are in the ANSI code page,
// which cannot hold every name.
std::vector<std::string> typedArguments()
{
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int index = 1; wide != nullptr && index < count; ++index) {
        arguments.push_back(Utf8(wide[index]));
    }
    LocalFree(wide);
    return arguments;
}

// The progress line redraws itself with terminal sequences, which an old console would print as they are.
bool canShowProgress()
{
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    return GetConsoleMode(error, &mode) && ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
                                            SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING));
}

} // namespace

int main()
{
    SetConsoleOutputCP(CP_UTF8);
    // Lines end in LF as they do in the kept journal, also when redirected to a file or a pipe.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    std::ios::sync_with_stdio(false);
    return RunCli(typedArguments(), std::cout, std::cerr, canShowProgress());
}
