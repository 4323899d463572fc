#pragma once

#include <cstdint>

// A digest of a set of path keys, to tell without keeping them whether a run recorded the very keys a
// memory holds: two 64-bit sums, as strong as the keys themselves.
struct KeyDigest {
    std::uint64_t sum = 0;
    std::uint64_t mixedSum = 0;

    void add(std::uint64_t key)
    {
        sum += key;
        // splitmix64's finaliser: a repeated key and a missing one cannot cancel out in both sums.
        key = (key ^ (key >> 30)) * 0xbf58476d1ce4e5b9ULL;
        key = (key ^ (key >> 27)) * 0x94d049bb133111ebULL;
        mixedSum += key ^ (key >> 31);
    }
    bool operator==(const KeyDigest&) const = default;
};
