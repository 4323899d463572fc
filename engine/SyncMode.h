#pragma once

#include <cstdint>

// The kind of run; the values are tested one by one (a mode of 3 runs both passes).
enum SyncMode : std::uint8_t {
    UpdateBFromA = 1,
    UpdateAFromB = 2,
    SynchroniseBoth = 3,
};
