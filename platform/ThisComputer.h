#pragma once

#include <sys/types.h>

#include <string>

// What the names of staged copies tell of the computer and the process that made them.

// This computer's name as the system gives it; empty when it gives none.
std::string ComputerName();
// Whether no process of this computer has the id `pid` any more; one of another user that lives counts.
bool HasProcessEnded(pid_t pid);
