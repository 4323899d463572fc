/*
 * Hands a run the given store, or else one of two SQLite stores, picked by whether it writes.
 */
#include "run/PairStores.h"
#include "platform/PairStoreFolder.h"
#include "state/SqlitePairStore.h"

PairStores::PairStores(std::unique_ptr<PairStore> given)
    : given(std::move(given))
{
}

// Defined here because deleting a SqlitePairStore needs its full type, which the header only
// declares.
PairStores::~PairStores() = default;

PairStore& PairStores::forRun(bool readOnly)
{
    if (given) {
        return *given;
    }
    std::unique_ptr<SqlitePairStore>& store = readOnly ? reading : writing;
    if (!store) {
        store = std::make_unique<SqlitePairStore>(
            PairStoreFolder(), readOnly ? SqlitePairStore::Access::ReadOnly : SqlitePairStore::Access::ReadWrite,
            PreparePairStoreFolder);
    }
    return *store;
}
