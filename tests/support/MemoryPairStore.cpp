/*
 * Keeps each pair's memory in a map keyed by its two paths. open copies that memory into the
 * sealed form the run reads, the run's records gather apart from it, and commit makes them the
 * kept memory. commit and kept act on the pair opened last, so open comes first.
 */
#include "tests/support/MemoryPairStore.h"

#include <algorithm>
#include <utility>

LastRun MemoryPairStore::open(const PairPlaces& places)
{
    openedWith = places;
    opened = {places.pathA, places.pathB};
    recorded.clear();
    recordedCases.clear();
    loaded = {};
    Memory& kept = memories[opened];
    // Damage serves one open: the flag drops, and the next open finds an empty, readable memory.
    if (damaged) {
        damaged = false;
        kept.clear();
        keptCases.clear();
        return {0, 0, "fichier endommagé", "/state/pair.damaged"};
    }
    LastRun last;
    last.caseOfVolumes = keptCases;
    std::vector<std::pair<std::uint64_t, std::string>> byKey;
    for (const auto& [path, file] : kept) {
        loaded.add(PathKey(path), file);
        byKey.emplace_back(PathKey(path), path);
        last.filesA += file.a.known ? 1 : 0;
        last.filesB += file.b.known ? 1 : 0;
    }
    loaded.seal();
    // In the memory's own order, so that a place names its path.
    std::sort(byKey.begin(), byKey.end());
    pathsByPlace.clear();
    for (auto& [key, path] : byKey) {
        pathsByPlace.push_back(std::move(path));
    }
    return last;
}

void MemoryPairStore::record(std::string_view relativePath, const RememberedFile& file)
{
    recorded[std::string(relativePath)] = file;
}

void MemoryPairStore::commit(bool keepUnrecorded)
{
    Memory& kept = memories[opened];
    if (keepUnrecorded) {
        // insert skips keys already present, so a path this run recorded keeps its new record.
        recorded.insert(kept.begin(), kept.end());
    }
    kept = std::move(recorded);
    recorded.clear();
    // merge likewise lets this run's cases win, and older volumes stay whatever keepUnrecorded
    // says.
    recordedCases.merge(keptCases);
    keptCases = std::move(recordedCases);
    recordedCases.clear();
    ++commits;
}

void MemoryPairStore::forget(const PairPlaces& places)
{
    forgotten = places;
    memories.erase({places.pathA, places.pathB});
    keptCases.clear();
}

MemoryPairStore::Memory MemoryPairStore::kept() const
{
    const auto found = memories.find(opened);
    return found == memories.end() ? Memory{} : found->second;
}
