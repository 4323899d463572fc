/*
 * Hands the arguments to RunCli, with progress shown when standard error is a terminal.
 */
#include "CliCommand.h"

#include <unistd.h>

#include <iostream>

int main(int argc, char* argv[])
{
    std::ios::sync_with_stdio(false);
    return RunCli({argv + 1, argv + argc}, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
}
