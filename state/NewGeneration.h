#pragma once

#include "engine/PairMemory.h"
#include "state/KeyDigest.h"
#include "state/PairFileFormat.h"
#include "state/SqliteConnection.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// The next memory of a pair, written into a file of its own by a thread of its own while the run goes
// on: the run only hands over batches of records.
class NewGeneration {
public:
    // Writes into `file` of the store folder `folder` (one a killed run left there is replaced), comparing each
    // record with `recalled` once it is ready.
    NewGeneration(std::string folder, std::string file, const PairMemory& recalled,
                  std::shared_future<void> recalledReady);
    NewGeneration(const NewGeneration&) = delete;
    NewGeneration& operator=(const NewGeneration&) = delete;
    // Removes the file unless it was sealed.
    ~NewGeneration();

    void add(std::string_view relativePath, const RememberedFile& file);

    // What the run recorded, once every record is in.
    struct Recorded {
        std::size_t records = 0;
        KeyDigest keys;
        // Every record was the recalled file of its path.
        bool asRecalled = true;
    };
    // Waits until every record is in. Throws what kept it from writing them.
    Recorded complete();

    struct Written {
        std::size_t filesA = 0;
        std::size_t filesB = 0;
        std::size_t rows = 0;
    };
    // Makes the records the files of the new memory, a later record of a path replacing an earlier one,
    // with the files of the memory in `keptFrom` ("": none) whose path was not recorded, but for those of
    // `dropped` (keys).
    Written writeFiles(const std::string& keptFrom, const std::vector<std::uint64_t>& dropped);
    // Writes the summary and makes the file durable, ready to be put in place.
    void seal(const PairFileSummary& summary);

private:
    struct Batch {
        struct Row {
            std::uint64_t key;
            RememberedFile file;
            std::size_t pathStart;
            std::size_t pathLength;
        };
        std::vector<Row> rows;
        std::string paths;
    };

    void write();
    void writeBatch(const Batch& batch, SqliteStatement& insert);
    void handOver();

    const std::string folder;
    const std::string file;
    const PairMemory& recalled;
    const std::shared_future<void> recalledReady;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Batch> queued;
    std::vector<Batch> spare;
    bool ending = false;
    bool dropping = false;
    std::exception_ptr failure;

    Batch filling; // the run's thread's
    // The writer's until it is joined.
    std::unique_ptr<SqliteConnection> connection;
    Recorded recorded;
    bool sealed = false;
    std::thread writer;
};
