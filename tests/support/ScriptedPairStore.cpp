/*
 * Hands out a preset answer whatever pair is opened, until forget resets the presets.
 */
#include "tests/support/ScriptedPairStore.h"

LastRun ScriptedPairStore::open(const PairPlaces&)
{
    return lastRun;
}

void ScriptedPairStore::forget(const PairPlaces& places)
{
    forgotten.emplace_back(places.pathA, places.pathB);
    lastRun = {};
    remembered = {};
}
