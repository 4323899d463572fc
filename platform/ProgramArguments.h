#pragma once

#include <string>
#include <vector>

// The arguments the program was started with, as typed, in UTF-8, without the program's name.
std::vector<std::string> ProgramArguments(int argc, char* argv[]);
