/*
 * Runs the life of a pair's memory: open() finds and checks the file, a loader thread reads it
 * into `last`, the run reports files through record() or recordAsRemembered(), and commit() writes
 * the next generation or finds that nothing changed. `last`, `lastKeys` and `lastComplete` belong
 * to the loader until `loaded` is ready, so memory() waits before they are used. The generation
 * refers to `last` and must be gone before close() clears it. A problem with the folder makes
 * record() and commit() do nothing.
 */
#include "state/SqlitePairStore.h"
#include "platform/PrivateFiles.h"
#include "state/PairFileFormat.h"
#include "state/PairFiles.h"
#include "state/SqliteConnection.h"
#include "state/StoreProblem.h"

#include <sqlite3.h>

#include <stdexcept>

namespace {

// Ready from the start, so that waiting on a store with no memory to load returns at once.
std::shared_future<void> Ready()
{
    std::promise<void> ready;
    ready.set_value();
    return ready.get_future().share();
}

// Reads a size and its seconds from two neighbouring columns, `column` and the one after; a NULL
// size gives a default RememberedSide.
RememberedSide SideAt(const SqliteStatement& row, int column)
{
    if (row.isNull(column)) {
        return {};
    }
    return {true, static_cast<std::uint64_t>(row.integer(column)), row.integer(column + 1)};
}

bool SamePlaces(const PairPlaces& x, const PairPlaces& y)
{
    return x.pathA == y.pathA && x.pathB == y.pathB && x.volumeA == y.volumeA && x.volumeB == y.volumeB;
}

// The memory of the pair at `places` in `folder`, by its name or found elsewhere; "" when none.
std::string FindPair(const std::string& folder, const PairPlaces& places)
{
    const PairFiles own(folder, places);
    return PrivateFileExists(own.current) ? own.current : FindPairElsewhere(folder, places);
}

} // namespace

SqlitePairStore::SqlitePairStore(std::string folder, Access access, FolderCheck checkFolder)
    : folder(std::move(folder))
    , access(access)
    , checkFolder(std::move(checkFolder))
    , loaded(Ready())
{
}

SqlitePairStore::~SqlitePairStore()
{
    close();
}

void SqlitePairStore::close() noexcept
{
    // First, as the generation holds a reference to `last`. The loader writes there too, so it is
    // joined before anything is cleared.
    generation.reset();
    loaded.wait();
    if (loader.joinable()) {
        loader.join();
    }
    found.clear();
    foundSummary = {};
    learntCases.clear();
    seenAsRemembered.clear();
    seenCount = 0;
    last = PairMemory();
    lastKeys = {};
    lastComplete = false;
    folderProblem.clear();
}

LastRun SqlitePairStore::open(const PairPlaces& places)
{
    close();
    this->places = places;
    LastRun run;
    if (checkFolder) {
        folderProblem = checkFolder(folder, access == Access::ReadWrite);
        if (!folderProblem.empty()) {
            run.problem = folderProblem;
            return run;
        }
    }
    const std::string file = FindPair(folder, places);
    if (file.empty()) {
        return run;
    }
    try {
        auto connection = std::make_unique<SqliteConnection>(file, SQLITE_OPEN_READONLY);
        foundSummary = ReadPairSummary(*connection);
        // Here, where a problem can still be said, rather than in the loader.
        SelectRememberedFiles(*connection);
        // Set once both reads have succeeded, so an unreadable memory counts as none and commit()
        // keeps nothing from it.
        found = file;
        run.filesA = foundSummary.filesA;
        run.filesB = foundSummary.filesB;
        run.caseOfVolumes = foundSummary.caseOfVolumes;
        std::promise<void> done;
        // The future is taken before the promise moves into the thread.
        loaded = done.get_future().share();
        loader = std::thread(&SqlitePairStore::load, this, std::move(connection), foundSummary.rows, std::move(done));
    } catch (const std::exception& error) {
        run.problem = ReadProblem(error);
        // Leaving the try block has closed the connection, so the file is no longer open here when
        // it is renamed.
        if (access == Access::ReadWrite) {
            run.setAsideAt = SetAside(file);
        }
    }
    return run;
}

void SqlitePairStore::load(std::unique_ptr<SqliteConnection> connection, std::size_t rows, std::promise<void> done)
{
    try {
        SqliteStatement files = SelectRememberedFiles(*connection);
        last.reserve(rows);
        while (files.step()) {
            // SQLite integers are signed, so a key with its top bit set comes back negative and
            // the cast restores it: -1 becomes 18446744073709551615.
            const auto key = static_cast<std::uint64_t>(files.integer(0));
            last.add(key, {SideAt(files, 1), SideAt(files, 3)});
            lastKeys.add(key);
        }
        last.seal();
        lastComplete = true;
    } catch (const std::exception&) {
        // Damage past what open() reads: a memory read in part is not recalled at all.
        last = PairMemory();
    }
    // The statement ended with the try block, so the connection can close, and does so before the
    // waiting threads are released. The promise is fulfilled after a failure too; lastComplete
    // tells the two outcomes apart.
    connection.reset();
    done.set_value();
}

const PairMemory& SqlitePairStore::memory()
{
    loaded.wait();
    if (loader.joinable()) {
        loader.join();
    }
    return last;
}

void SqlitePairStore::startGeneration()
{
    // `loaded` goes along so that records can be taken while the memory is still being read.
    generation = std::make_unique<NewGeneration>(folder, PairFiles(folder, places).next, last, loaded);
}

void SqlitePairStore::record(std::string_view relativePath, const RememberedFile& file)
{
    if (!folderProblem.empty()) {
        return;
    }
    if (!generation) {
        startGeneration();
    }
    generation->add(relativePath, file);
}

void SqlitePairStore::recordAsRemembered(std::uint32_t place)
{
    // Sized at the first call, which waits for the loader; `place` is an index into memory(). A
    // file reported twice counts once, so seenCount can be compared with last.size().
    if (seenAsRemembered.empty()) {
        seenAsRemembered.resize(memory().size());
    }
    if (!seenAsRemembered[place]) {
        seenAsRemembered[place] = true;
        ++seenCount;
    }
}

void SqlitePairStore::recordCase(const std::string& volume, bool ignoresCase)
{
    learntCases[volume] = ignoresCase;
}

// Only the pair's own volumes: one a side has left is forgotten.
std::map<std::string, bool> SqlitePairStore::caseOfVolumes() const
{
    std::map<std::string, bool> known;
    for (const std::optional<VolumePlace>& place : {places.volumeA, places.volumeB}) {
        if (!place) {
            continue;
        }
        // What the run learnt wins over the file. With both sides on one volume, the second insert
        // changes nothing.
        if (const auto learnt = learntCases.find(place->volume); learnt != learntCases.end()) {
            known.insert(*learnt);
        } else if (const auto remembered = foundSummary.caseOfVolumes.find(place->volume);
                   remembered != foundSummary.caseOfVolumes.end()) {
            known.insert(*remembered);
        }
    }
    return known;
}

std::vector<std::uint64_t> SqlitePairStore::unseenKeys() const
{
    std::vector<std::uint64_t> keys;
    for (std::uint32_t place = 0; place < last.size(); ++place) {
        // An empty vector means that no file was seen as remembered, so the whole memory is
        // listed. Keys that were recorded are listed as well, since the marks come from
        // recordAsRemembered() alone.
        if (seenAsRemembered.empty() || !seenAsRemembered[place]) {
            keys.push_back(last.keyAt(place));
        }
    }
    return keys;
}

bool SqlitePairStore::unchanged(const NewGeneration::Recorded& recorded, bool keepUnrecorded) const
{
    // Without a fully read memory there is nothing to compare with, and a pair found under other
    // places needs a new file even when its files are the same.
    if (!lastComplete || !recorded.asRecalled || !SamePlaces(foundSummary.places, places) ||
        caseOfVolumes() != foundSummary.caseOfVolumes) {
        return false;
    }
    // With 5 files remembered, 5 seen and none recorded is unchanged; 4 seen is unchanged only if
    // the fifth is to be kept.
    if (seenCount > 0) {
        // Seen as they were, with nothing recorded otherwise: a run over unchanged files writes nothing.
        return recorded.records == 0 && (keepUnrecorded || seenCount == last.size());
    }
    // Every record is a file of the memory as it was: what was not recorded either stays or is dropped.
    return keepUnrecorded || (recorded.records == last.size() && recorded.keys == lastKeys);
}

void SqlitePairStore::commit(bool keepUnrecorded)
{
    if (!folderProblem.empty()) {
        return;
    }
    // Waits for the loader, as its results are read below.
    memory();
    if (!generation) {
        // A run that recorded nothing still needs a generation to carry over or drop the
        // remembered files.
        startGeneration();
    }
    try {
        const PairFiles files(folder, places);
        // complete() waits for the queued records and throws what stopped them, so nothing is put
        // in place after a failed write.
        if (unchanged(generation->complete(), keepUnrecorded)) {
            generation.reset();
            return;
        }
        // The files seen as they were come from the memory as it is, and those neither seen nor recorded
        // go, unless the run was cut short.
        const NewGeneration::Written written =
            lastComplete ? generation->writeFiles(found, keepUnrecorded ? std::vector<std::uint64_t>{} : unseenKeys())
                         : generation->writeFiles("", {});
        generation->seal({places, written.filesA, written.filesB, written.rows, caseOfVolumes()});
        // Empty when the memory already has this name, and also on a first run, where `found` is
        // empty itself.
        PutInPlace(files, found == files.current ? "" : found);
        generation.reset();
    } catch (const std::exception& error) {
        generation.reset();
        throw std::runtime_error("mémoire de la paire non écrite : " + WriteProblem(error));
    }
}

void SqlitePairStore::abandon() noexcept
{
    generation.reset();
}

void SqlitePairStore::forget(const PairPlaces& places)
{
    // Passing false keeps the check from making a folder just to delete from it.
    if (const std::string problem = checkFolder ? checkFolder(folder, false) : std::string(); !problem.empty()) {
        throw std::runtime_error("mémoire de la paire non effacée : " + problem);
    }
    try {
        const PairFiles own(folder, places);
        // Looked up before the removal: once own.current is gone, FindPair would go on to search
        // the other names.
        const std::string file = FindPair(folder, places);
        RemovePairFiles(own);
        if (!file.empty() && file != own.current) {
            RemovePairFiles(PairFiles(file));
        }
    } catch (const std::exception& error) {
        throw std::runtime_error("mémoire de la paire non effacée : " + WriteProblem(error));
    }
}
