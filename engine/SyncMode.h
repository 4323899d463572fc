#pragma once

#include <cstdint>

// The kind of run; the values are tested one by one (a mode of 3 runs both passes).
enum SyncMode : std::uint8_t {
    UpdateBFromA = 1,
    UpdateAFromB = 2,
    SynchroniseBoth = 3,
};

// Whether a run of `mode` writes into the folder `folderLetter` ('A' or 'B').
inline bool WritesInto(SyncMode mode, char folderLetter)
{
    return folderLetter == 'B' ? mode == UpdateBFromA || mode == SynchroniseBoth
                               : mode == UpdateAFromB || mode == SynchroniseBoth;
}
