#pragma once

#include "engine/CopyRefused.h"
#include "engine/RunOutcome.h"
#include "engine/SyncMode.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The text with its control characters written out (\n, \t, \r, \xHH), so that a name cannot break a
// line in two or send commands to a terminal. Other bytes are kept as they are.
std::string VisibleText(std::string_view text);

// The texts a run shows the user; names and paths in them are passed through VisibleText.
std::string FolderNotChosenText(char folderLetter);
std::string FolderCreatedLine(std::string_view folder);
std::string FolderFailedLine(std::string_view folder, std::string_view reason);
std::string FolderOpenFailedLine(std::string_view folder, std::string_view reason);
// A target's drive or quota full: what of the pass was still to copy.
std::string NoSpaceLine(char targetLetter, std::size_t files, std::uint64_t bytes);
std::string FileCopiedLine(std::string_view name, char targetLetter);
std::string FileUpdatedLine(std::string_view name, char targetLetter, char sourceLetter);
std::string CopyFailedLine(std::string_view name, char targetLetter, std::string_view reason);
std::string RunErrorLine(std::string_view message);
std::string StopRequestedLine();
// Why a copy was refused to keep a file safe, for CopyFailedLine.
std::string RefusalReason(const CopyRefused& refusal);
std::string FolderReadFailedLine(std::string_view folder, std::string_view reason);
std::string FolderInUseText(char folderLetter, std::string_view path);
std::string StatusText(SyncMode mode, const RunOutcome& outcome);
// A symbolic link of another user, not followed: nothing is read or written through it.
std::string LinkNotFollowedLine(std::string_view path);
std::string LinkNotFollowedReason();
