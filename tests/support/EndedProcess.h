#pragma once

#include <sys/types.h>

// The id of a process that has just ended and been reaped: as of now, no process has it.
pid_t EndedProcessId();
