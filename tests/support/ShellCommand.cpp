#include "ShellCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

std::string FailureOf(const std::string& command)
{
    FILE* const output = popen((command + " 2>&1").c_str(), "r");
    if (output == nullptr) {
        return std::strerror(errno);
    }
    std::string printed;
    char buffer[256];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, output)) > 0;) {
        printed.append(buffer, got);
    }
    const int status = pclose(output);
    return status == 0 ? "" : printed.empty() ? command + " failed" : printed;
}
