#pragma once

#include "engine/ChosenFolder.h"
#include "engine/FileServices.h"
#include "engine/PairStore.h"
#include "engine/SyncMode.h"

#include <string>

// Where the memory of the pair of `A` and `B` is found: by both folders' paths as the system names them
// (however the user spelt them), or by where each folder stands on its volume.
PairPlaces PlacesOfPair(FileServices& files, const ChosenFolder& A, const ChosenFolder& B);
// The same, opening both folders by their paths.
PairPlaces PlacesOfPair(FileServices& files, const std::string& A, const std::string& B);

// The folder ('A' or 'B') a run of `mode` would write into that held files at the last run and now holds
// nothing to see, or is gone; 0 when there is none. Most likely a drive not plugged in: its empty mount
// point must not be filled with a full copy.
char EmptiedFolder(FileServices& files, SyncMode mode, const ChosenFolder& A, const ChosenFolder& B,
                   const LastRun& lastRun);
