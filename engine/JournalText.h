#pragma once

#include "RunOutcome.h"
#include "SyncMode.h"

#include <string>
#include <string_view>

// The texts a run shows the user.
std::string FolderNotChosenText(char folderLetter);
std::string FolderCreatedLine(std::string_view folder);
std::string FolderFailedLine(std::string_view folder, std::string_view reason);
std::string FileCopiedLine(std::string_view name, char targetLetter);
std::string FileUpdatedLine(std::string_view name, char targetLetter, char sourceLetter);
std::string CopyFailedLine(std::string_view name, char targetLetter, std::string_view reason);
std::string RunErrorLine(std::string_view message);
std::string StatusText(SyncMode mode, const RunOutcome& outcome);
