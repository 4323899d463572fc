#pragma once

#include "engine/PairStore.h"

#include <string>

// The memory of each pair in a SQLite file of its own, in `folder` (see PairStoreFolder()).
class SqlitePairStore : public PairStore {
public:
    explicit SqlitePairStore(std::string folder);
    ~SqlitePairStore() override;

    LastRun open(const PairPlaces& places) override;
    const PairMemory& memory() override;
    void record(std::string_view relativePath, const RememberedFile& file) override;
    void commit(bool keepUnrecorded) override;
    void abandon() noexcept override;
    void forget(const PairPlaces& places) override;

private:
    const std::string folder;
    PairMemory last;
};
