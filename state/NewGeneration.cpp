/*
 * Writes a pair's new memory into a fresh SQLite file while the run goes on. The run gathers
 * records with add() and queues them in batches; a writer thread, started by the constructor,
 * appends them to a temporary table and compares them with the recalled memory. Calls go add(),
 * complete(), writeFiles(), seal(): complete() ends the writer, and only then may the caller use
 * the connection. Without seal(), the destructor removes the file.
 */
#include "state/NewGeneration.h"
#include "platform/PrivateFiles.h"

#include <sqlite3.h>

#include <stdexcept>
#include <system_error>

namespace {

// Sixteen queued batches of this size hold 65,536 records; add() blocks once the next one is full.
constexpr std::size_t batchRows = 4096;
// Past this the run waits for the writer: a bound on the memory records take while queued.
constexpr std::size_t queuedBatches = 16;

// A side not known is stored as nulls and recalled as RememberedSide{}.
RememberedSide Normalized(const RememberedSide& side)
{
    // Leftover numbers in an unknown side would make an unchanged record differ from the recalled
    // one in writeBatch().
    return side.known ? side : RememberedSide{};
}

void BindSide(SqliteStatement& insert, int index, const RememberedSide& side)
{
    if (side.known) {
        insert.bind(index, static_cast<std::int64_t>(side.size));
        insert.bind(index + 1, side.seconds);
    } else {
        insert.bindNull(index);
        insert.bindNull(index + 1);
    }
}

} // namespace

NewGeneration::NewGeneration(std::string folder, std::string file, const PairMemory& recalled,
                             std::shared_future<void> recalledReady)
    : folder(std::move(folder))
    , file(std::move(file))
    , recalled(recalled)
    , recalledReady(std::move(recalledReady))
    , writer(&NewGeneration::write, this)
{
}

// The writer leaves without emptying the queue, but still waits for recalledReady first. The
// connection is closed before the removal, since Windows may refuse to delete an open file.
NewGeneration::~NewGeneration()
{
    {
        const std::lock_guard lock(mutex);
        dropping = true;
    }
    changed.notify_all();
    if (writer.joinable()) {
        writer.join();
    }
    connection.reset();
    if (!sealed) {
        try {
            RemovePrivateFile(file);
        } catch (const std::system_error&) {
            // Left behind, it is replaced by the next run's, as one a killed run leaves.
        }
    }
}

void NewGeneration::add(std::string_view relativePath, const RememberedFile& file)
{
    // The start is taken before the append below: a first path of 7 bytes gets start 0 and length
    // 7, the next starts at 7.
    filling.rows.push_back(
        {PathKey(relativePath), {Normalized(file.a), Normalized(file.b)}, filling.paths.size(), relativePath.size()});
    filling.paths.append(relativePath);
    if (filling.rows.size() == batchRows) {
        handOver();
    }
}

void NewGeneration::handOver()
{
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return queued.size() < queuedBatches || failure; });
        if (failure) {
            // The writer has stopped: commit() says why.
            filling.rows.clear();
            filling.paths.clear();
            return;
        }
        queued.push_back(std::move(filling));
        filling = {};
        if (!spare.empty()) {
            filling = std::move(spare.back());
            spare.pop_back();
        }
    }
    changed.notify_all();
}

void NewGeneration::write()
{
    try {
        // writeBatch() reads the recalled memory, which must be ready by then; wait() does not
        // rethrow a failure held in the future.
        recalledReady.wait();
        if (const std::string problem = MakePrivateFolder(folder); !problem.empty()) {
            throw std::runtime_error(problem);
        }
        RemovePrivateFile(file);
        // Made for this user alone before SQLite opens it, which would make it readable by all; its journal
        // files take the same mode.
        std::error_code error;
        std::FILE* made = CreatePrivateFile(file, error);
        if (made == nullptr || std::fclose(made) != 0) {
            throw std::system_error(made == nullptr ? error : std::error_code(errno, std::generic_category()), file);
        }
        connection = std::make_unique<SqliteConnection>(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        // Nothing to recover from: the file is made durable as a whole before it is put in place.
        connection->execute("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA locking_mode = EXCLUSIVE;"
                            "PRAGMA temp_store = FILE; PRAGMA temp.journal_mode = OFF");
        CreatePairTables(*connection);
        // Records come in no order of keys: appended here, they are sorted once at the end rather than
        // inserted all over the files table.
        connection->execute("CREATE TEMP TABLE records(key INTEGER, sizeA INTEGER, secondsA INTEGER, sizeB INTEGER, "
                            "secondsB INTEGER, path TEXT)");
        connection->execute("BEGIN");
        SqliteStatement insert = connection->prepare("INSERT INTO records VALUES (?, ?, ?, ?, ?, ?)");
        for (;;) {
            Batch batch;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [this] { return !queued.empty() || ending || dropping; });
                // ending alone lets the queue empty first; dropping leaves at once, whatever is
                // still queued.
                if (dropping || queued.empty()) {
                    break;
                }
                batch = std::move(queued.front());
                queued.pop_front();
            }
            changed.notify_all();
            writeBatch(batch, insert);
            batch.rows.clear();
            batch.paths.clear();
            const std::lock_guard lock(mutex);
            spare.push_back(std::move(batch));
        }
        if (!dropping) {
            connection->execute("COMMIT");
        }
    } catch (...) {
        {
            const std::lock_guard lock(mutex);
            // An exception leaving the thread's function would end the program, so it is kept for
            // complete() to rethrow.
            failure = std::current_exception();
        }
        changed.notify_all();
    }
}

void NewGeneration::writeBatch(const Batch& batch, SqliteStatement& insert)
{
    for (const Batch::Row& row : batch.rows) {
        ++recorded.records;
        if (recorded.asRecalled) {
            // One record that is new or differs makes asRecalled false for good, and later keys
            // are not digested. Matching records alone do not show that none is missing; the
            // digest serves for that.
            const std::optional<RememberedFile> before = recalled.recall(row.key);
            recorded.asRecalled = before && *before == row.file;
            recorded.keys.add(row.key);
        }
        // SQLite integers are signed: a key of 2^64 - 1 is stored as -1. writeFiles() casts the
        // same way, so the keys still match.
        insert.bind(1, static_cast<std::int64_t>(row.key));
        BindSide(insert, 2, row.file.a);
        BindSide(insert, 4, row.file.b);
        insert.bind(6, std::string_view(batch.paths).substr(row.pathStart, row.pathLength));
        insert.step();
        insert.reset();
    }
}

NewGeneration::Recorded NewGeneration::complete()
{
    {
        const std::lock_guard lock(mutex);
        if (!filling.rows.empty() && !failure) {
            queued.push_back(std::move(filling));
        }
        ending = true;
    }
    changed.notify_all();
    writer.join();
    if (failure) {
        std::rethrow_exception(failure);
    }
    return recorded;
}

// The order decides which row wins: a later record replaces an earlier one of its key, kept rows
// fill only the keys not recorded, and a dropped key goes only if this run did not record it. If 7
// and 9 are both kept and dropped but only 7 was recorded, 7 stays and 9 goes.
NewGeneration::Written NewGeneration::writeFiles(const std::string& keptFrom, const std::vector<std::uint64_t>& dropped)
{
    connection->execute("INSERT OR REPLACE INTO files SELECT key, sizeA, secondsA, sizeB, secondsB, path "
                        "FROM records ORDER BY key, rowid");
    if (!keptFrom.empty()) {
        SqliteStatement attach = connection->prepare("ATTACH ? AS kept");
        attach.bind(1, keptFrom);
        attach.step();
        connection->execute("INSERT OR IGNORE INTO files SELECT key, sizeA, secondsA, sizeB, secondsB, path "
                            "FROM kept.files; DETACH kept");
    }
    if (!dropped.empty()) {
        connection->execute("CREATE INDEX temp.recordKeys ON records(key)");
        SqliteStatement drop = connection->prepare(
            "DELETE FROM files WHERE key = ?1 AND NOT EXISTS (SELECT 1 FROM records WHERE key = ?1)");
        for (const std::uint64_t key : dropped) {
            drop.bind(1, static_cast<std::int64_t>(key));
            drop.step();
            drop.reset();
        }
    }
    // count(sizeA) passes over nulls: rows with sizes (10, null) and (5, 6) give 2, 1 and 2.
    SqliteStatement count = connection->prepare("SELECT count(sizeA), count(sizeB), count(*) FROM files");
    count.step();
    return {static_cast<std::size_t>(count.integer(0)), static_cast<std::size_t>(count.integer(1)),
            static_cast<std::size_t>(count.integer(2))};
}

void NewGeneration::seal(const PairFileSummary& summary)
{
    WritePairSummary(*connection, summary);
    // Closed first, so that the flush covers all SQLite wrote with synchronous off. sealed is set
    // last: if the flush throws, the destructor still removes the file.
    connection.reset();
    FlushToDisk(file);
    sealed = true;
}
