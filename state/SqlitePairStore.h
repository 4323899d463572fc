#pragma once

#include "engine/PairStore.h"
#include "state/NewGeneration.h"

#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class SqliteConnection;

// The memory of each pair in a SQLite file of its own, in `folder` (see PairStoreFolder()). The memory is
// read by a thread of its own, and what a run records is written by another, so that the run's scan goes on.
class SqlitePairStore : public PairStore {
public:
    // A store for dry runs only reads: a memory it cannot read is said but left where it is.
    enum class Access { ReadWrite, ReadOnly };

    // Says why the store folder may not be used, "" when it may; made when missing if `create` says so.
    using FolderCheck = std::function<std::string(const std::string& folder, bool create)>;

    // Without `checkFolder`, the folder is taken as it is.
    explicit SqlitePairStore(std::string folder, Access access = Access::ReadWrite, FolderCheck checkFolder = {});
    ~SqlitePairStore() override;

    LastRun open(const PairPlaces& places) override;
    const PairMemory& memory() override;
    void record(std::string_view relativePath, const RememberedFile& file) override;
    void recordAsRemembered(std::uint32_t place) override;
    void recordCase(const std::string& volume, bool ignoresCase) override;
    void commit(bool keepUnrecorded) override;
    void abandon() noexcept override;
    void forget(const PairPlaces& places) override;

private:
    void load(std::unique_ptr<SqliteConnection> connection, std::size_t rows, std::promise<void> done);
    void startGeneration();
    bool unchanged(const NewGeneration::Recorded& recorded, bool keepUnrecorded) const;
    // What is known of the case of the pair's volumes now: what this run learnt, else what the memory held.
    std::map<std::string, bool> caseOfVolumes() const;
    // The keys of the memory's files this run neither saw as they were nor recorded otherwise.
    std::vector<std::uint64_t> unseenKeys() const;
    // Back to a store not yet opened.
    void close() noexcept;

    const std::string folder;
    const Access access;
    const FolderCheck checkFolder;
    // Why this run goes without the store, its folder being one that may not be used; "" when it may.
    std::string folderProblem;
    PairPlaces places;
    // The memory open() found, "" on a first run, and what it says of itself.
    std::string found;
    PairFileSummary foundSummary;

    // The loader's until `loaded` is ready.
    PairMemory last;
    KeyDigest lastKeys;
    bool lastComplete = false;
    std::thread loader;
    std::shared_future<void> loaded;

    std::unique_ptr<NewGeneration> generation;
    // The files of `last` seen as remembered, by place: they are not recorded again.
    std::vector<bool> seenAsRemembered;
    std::size_t seenCount = 0;
    std::map<std::string, bool> learntCases;
};
