/*
 * Tells which computer and user this process runs as, and whether a given process has ended.
 */
#include "platform/ThisComputer.h"

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

std::string ComputerName()
{
    char name[HOST_NAME_MAX + 1] = {};
    // One byte short of the array, so a name that is cut still ends in a zero.
    gethostname(name, sizeof name - 1);
    return name;
}

std::string UserName()
{
    const passwd* user = getpwuid(geteuid());
    return user != nullptr ? user->pw_name : "";
}

// EPERM means alive under another user.
bool HasProcessEnded(pid_t pid)
{
    return kill(pid, 0) != 0 && errno == ESRCH;
}
