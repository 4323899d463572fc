#pragma once

#include "engine/PairStore.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The memories of pairs held in memory, for tests: one for each pair of paths, as long as the object lasts,
// across runs. Where each folder stands on its volume is not looked at.
class MemoryPairStore : public PairStore {
public:
    using Memory = std::map<std::string, RememberedFile>;

    LastRun open(const PairPlaces& places) override;
    const PairMemory& memory() override { return loaded; }
    void record(std::string_view relativePath, const RememberedFile& file) override;
    // As in the real store, a record of the run wins over the memory as it was.
    void recordAsRemembered(std::uint32_t place) override
    {
        recorded.try_emplace(pathsByPlace[place], loaded.at(place));
    }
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

    // What is kept of the pair opened last, by path.
    Memory kept() const;
    // Whether each volume ignores case, as runs learnt it.
    std::map<std::string, bool> keptCases;
    std::size_t commits = 0;
    std::optional<PairPlaces> openedWith;
    std::optional<PairPlaces> forgotten;

private:
    using Paths = std::pair<std::string, std::string>;

    std::map<Paths, Memory> memories;
    Paths opened;
    Memory recorded;
    std::map<std::string, bool> recordedCases;
    PairMemory loaded;
    std::vector<std::string> pathsByPlace;
    bool damaged = false;
};
