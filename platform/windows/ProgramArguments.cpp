#include "platform/ProgramArguments.h"
#include "platform/windows/WidePath.h"

#include <windows.h>

#include <shellapi.h>

// main's own arguments are in the ANSI code page, which cannot hold every name: they are read again, wide.
std::vector<std::string> ProgramArguments(int, char*[])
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
