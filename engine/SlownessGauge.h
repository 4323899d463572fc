#pragma once

#include <chrono>
#include <cstdint>

// Where a look-up of a target starts to count as slow: a local disk answers from its cache in microseconds; a
// share or a sleeping drive takes milliseconds.
inline constexpr auto slowLookUp = std::chrono::microseconds(300);

// Tells a file system that answers slowly (a network share) from one that only stalled now and then (a
// flush, a cold cache): most of the recent operations must have been slow.
class SlownessGauge {
public:
    explicit SlownessGauge(std::chrono::microseconds threshold)
        : threshold(threshold)
    {
    }

    // Records how long one operation took; true once most of the last 32 took longer than the threshold.
    bool isSlowAfter(std::chrono::steady_clock::duration taken);

private:
    std::chrono::microseconds threshold;
    std::uint32_t recent = 0; // one bit an operation, the newest lowest; set when it was slow
};
