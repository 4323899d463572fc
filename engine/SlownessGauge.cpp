/*
 * Keeps the last 32 timings as bits and counts the slow ones.
 */
#include "engine/SlownessGauge.h"

#include <bit>

bool SlownessGauge::isSlowAfter(std::chrono::steady_clock::duration taken)
{
    recent = recent << 1 | (taken > threshold ? 1u : 0u);
    return std::popcount(recent) >= 16;
}
