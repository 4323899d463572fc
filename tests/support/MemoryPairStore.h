#pragma once

#include "engine/PairStore.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The memory of one pair held in memory, for tests: it lasts as long as the object, across runs.
class MemoryPairStore : public PairStore {
public:
    LastRun open(const PairPlaces& places) override;
    const PairMemory& memory() override { return loaded; }
    void record(std::string_view relativePath, const RememberedFile& file) override;
    void recordAsRemembered(std::uint32_t place) override { recorded[pathsByPlace[place]] = loaded.at(place); }
    void recordCase(const std::string& volume, bool ignoresCase) override { recordedCases[volume] = ignoresCase; }
    void commit(bool keepUnrecorded) override;
    void abandon() noexcept override
    {
        recorded.clear();
        recordedCases.clear();
    }
    void forget(const PairPlaces& places) override;

    // The next open finds the memory unreadable.
    void damage() { damaged = true; }

    // What is kept, by path.
    std::map<std::string, RememberedFile> kept;
    // Whether each volume ignores case, as runs learnt it.
    std::map<std::string, bool> keptCases;
    std::size_t commits = 0;
    std::optional<PairPlaces> openedWith;
    std::optional<PairPlaces> forgotten;

private:
    std::map<std::string, RememberedFile> recorded;
    std::map<std::string, bool> recordedCases;
    PairMemory loaded;
    std::vector<std::string> pathsByPlace;
    bool damaged = false;
};
