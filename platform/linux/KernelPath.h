#pragma once

#include <string>

// The path the kernel gives the open descriptor `fd` (its link in /proc/self/fd); empty where it gives none.
std::string KernelPathOf(int fd);
