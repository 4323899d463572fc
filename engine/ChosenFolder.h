#pragma once

#include "engine/FileServices.h"
#include "engine/RunOutcome.h"

#include <optional>
#include <string>
#include <system_error>

// A folder the user chose, opened once at the start of a run: the passes, the pair's memory and the checks
// all use this handle, so that the folder held is the folder read and written.
struct ChosenFolder {
    std::string path; // as the user gave it
    // nullptr when nothing stands there, or when it could not be opened.
    FolderHandle folder = nullptr;
    // Why it could not be opened; the pass that uses it says so.
    std::optional<std::system_error> openFailure = std::nullopt;
};

// Opens the chosen folder `path`. A path through a link that may not be followed throws LinkNotFollowed;
// other failures are kept in the answer.
ChosenFolder OpenChosenFolder(FileServices& files, const std::string& path);

// Nothing, or something other than a folder, stands at its path.
bool IsMissing(const ChosenFolder& chosen);

// Whether A and B are one folder (the same open folder, however spelt) or one lies inside the other, by where
// the system says the opened folders are; a folder not there yet by where the nearest folder above it is.
FolderOverlap OverlapOf(FileServices& files, const ChosenFolder& A, const ChosenFolder& B);
