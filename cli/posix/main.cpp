#include "cli/CliCommand.h"
#include "platform/ProgramArguments.h"

#include <unistd.h>

#include <clocale>
#include <csignal>
#include <iostream>

int main(int argc, char* argv[])
{
    // System error reasons in the user's language; iostreams keep the classic locale, so nothing else moves.
    std::setlocale(LC_ALL, "");
    // A closed output becomes a failed write, which stops the run cleanly.
    std::signal(SIGPIPE, SIG_IGN);
    std::ios::sync_with_stdio(false);
    return RunCli(ProgramArguments(argc, argv), std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
}
