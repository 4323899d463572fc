#pragma once

#include <exception>
#include <string>

// Why a memory could not be read, in words for the journal.
std::string ReadProblem(const std::exception& error);
// Why a memory could not be written or removed, in words for the journal.
std::string WriteProblem(const std::exception& error);
