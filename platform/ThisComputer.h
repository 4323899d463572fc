#pragma once

#include <sys/types.h>

#include <string>

// What the names of staged copies tell of the computer and the process that made them.

// This computer's name as the system gives it; empty when it gives none.
std::string ComputerName();
// The name of the user the program runs as, for the heading of a kept journal; empty when none is known.
std::string UserName();
// Whether no process of this computer has the id `pid` any more; one of another user that lives counts.
bool HasProcessEnded(pid_t pid);
