#include "state/SqlitePairStore.h"

// To be written: for now every run is a first run and nothing is kept.
SqlitePairStore::SqlitePairStore(std::string folder)
    : folder(std::move(folder))
{
}

SqlitePairStore::~SqlitePairStore() = default;

LastRun SqlitePairStore::open(const PairPlaces&)
{
    return {};
}

const PairMemory& SqlitePairStore::memory()
{
    return last;
}

void SqlitePairStore::record(std::string_view, const RememberedFile&)
{
}

void SqlitePairStore::commit(bool)
{
}

void SqlitePairStore::abandon() noexcept
{
}

void SqlitePairStore::forget(const PairPlaces&)
{
}
