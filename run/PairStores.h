#pragma once

#include "engine/PairStore.h"

#include <memory>

class SqlitePairStore;

// The memory of pairs a front's runs use: a store that only reads, for the runs that write nothing (a dry
// run must not set a damaged memory aside before the real run sees it), and one that reads and writes.
// Each is made when first asked for and serves the later runs.
class PairStores {
public:
    // Without `given`, the user's: SQLite files in PairStoreFolder(), where PreparePairStoreFolder allows.
    // A store given serves every run, reading and writing.
    explicit PairStores(std::unique_ptr<PairStore> given = nullptr);
    PairStores(const PairStores&) = delete;
    PairStores& operator=(const PairStores&) = delete;
    ~PairStores();

    PairStore& forRun(bool readOnly);

private:
    const std::unique_ptr<PairStore> given;
    std::unique_ptr<SqlitePairStore> reading;
    std::unique_ptr<SqlitePairStore> writing;
};
