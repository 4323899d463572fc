/*
 * Forks a child that exits at once, then reaps it, which frees its id.
 */
#include "tests/support/EndedProcess.h"

#include <sys/wait.h>
#include <unistd.h>

pid_t EndedProcessId()
{
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    waitpid(child, nullptr, 0);
    return child;
}
