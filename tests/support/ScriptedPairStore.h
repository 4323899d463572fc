#pragma once

#include "engine/PairStore.h"

#include <string>
#include <utility>
#include <vector>

// A memory of pairs that tells every run what `lastRun` and `remembered` say, until the pair is forgotten
// (then a first run), and keeps the paths of each pair it is asked to forget. Writes nothing anywhere.
class ScriptedPairStore : public PairStore {
public:
    LastRun lastRun;
    PairMemory remembered;
    // A then B, as the engine gives them.
    std::vector<std::pair<std::string, std::string>> forgotten;

    LastRun open(const PairPlaces& places) override;
    const PairMemory& memory() override { return remembered; }
    void record(std::string_view, const RememberedFile&) override {}
    void recordAsRemembered(std::uint32_t) override {}
    void recordCase(const std::string&, bool) override {}
    void commit(bool) override {}
    void abandon() noexcept override {}
    void forget(const PairPlaces& places) override;
};
