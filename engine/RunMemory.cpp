/*
 * Compares the files of a run with the sizes and times on which both folders last agreed, and
 * records what this run agrees on. A run calls begin, then open, then startPass for each pass, and
 * end last. The pass turns its file list into places in the store's memory, and the questions
 * asked by file index go through those places. With no store, or one that remembers no files, the
 * places stay empty, so files come out as unknown and unchanged. Writing to the store also needs
 * the recording flag.
 */
#include "engine/RunMemory.h"
#include "engine/TimeComparison.h"

namespace {

constexpr std::size_t fewestForAShift = 10;

std::int64_t twoSecondStep(std::int64_t seconds)
{
    // Rounds down below zero too: -1 falls in step -1, where a plain division would put it in step
    // 0 together with 1.
    return seconds >= 0 ? seconds / 2 : (seconds - 1) / 2;
}

// Up to twenty of `indexes`, spread over all of them.
std::vector<std::size_t> spreadSample(const std::vector<std::size_t>& indexes)
{
    constexpr std::size_t sampleSize = 20;
    if (indexes.size() <= sampleSize) {
        return indexes;
    }
    std::vector<std::size_t> sample;
    for (std::size_t taken = 0; taken < sampleSize; ++taken) {
        // With 50 indexes this takes positions 0, 2, 5, 7 and so on up to 47; multiplying before
        // dividing keeps the spread even.
        sample.push_back(indexes[taken * indexes.size() / sampleSize]);
    }
    return sample;
}

} // namespace

bool ChangedSince(const RememberedSide& before, std::uint64_t size, const FileTime& lastWrite, bool keepsLocalTime)
{
    if (before.size != size) {
        return true;
    }
    const FileTime then{before.seconds, 0};
    // Times are compared by step, not by distance: 100 and 101 share step 50, while 101 and 102
    // count as different though one second apart.
    if (twoSecondStep(before.seconds) == twoSecondStep(lastWrite.seconds)) {
        return false;
    }
    return !(keepsLocalTime && IsOneHourApart(then, lastWrite));
}

RememberedSide SeenSide(std::uint64_t size, const FileTime& lastWrite)
{
    return {true, size, lastWrite.seconds};
}

void RunMemory::begin(PairStore* pairStore, bool recordsRun)
{
    store = pairStore;
    records = recordsRun;
    places.clear();
    copied.clear();
    volumeA.reset();
    volumeB.reset();
    caseOfVolumes.clear();
}

LastRun RunMemory::open(const PairPlaces& placesOfPair)
{
    if (!store) {
        return {};
    }
    LastRun lastRun = store->open(placesOfPair);
    if (placesOfPair.volumeA) {
        volumeA = placesOfPair.volumeA->volume;
    }
    if (placesOfPair.volumeB) {
        volumeB = placesOfPair.volumeB->volume;
    }
    caseOfVolumes = lastRun.caseOfVolumes;
    return lastRun;
}

std::optional<bool> RunMemory::ignoresCase(char letter) const
{
    const std::optional<std::string>& volume = volumeOf(letter);
    const auto known = volume ? caseOfVolumes.find(*volume) : caseOfVolumes.end();
    return known == caseOfVolumes.end() ? std::nullopt : std::optional(known->second);
}

void RunMemory::learnCase(char letter, bool ignoresCase)
{
    const std::optional<std::string>& volume = volumeOf(letter);
    if (!volume) {
        return;
    }
    // Kept even when the run does not record, so that ignoresCase can answer from it for the rest
    // of this run.
    caseOfVolumes[*volume] = ignoresCase;
    if (recording()) {
        store->recordCase(*volume, ignoresCase);
    }
}

void RunMemory::startPass(const FileList& files, std::size_t sourceLength, char letter)
{
    sourceLetter = letter;
    places.clear();
    if (!knowsFiles()) {
        return;
    }
    const PairMemory& memory = store->memory();
    places.reserve(files.size());
    std::uint64_t folderKey = emptyPathKey;
    for (std::size_t index = 0; index < files.size(); ++index) {
        // The folder's key is worked out once for a stretch of files in the same folder, and the
        // key of each name continues from it.
        if (index == 0 || files.folderNumber(index) != files.folderNumber(index - 1)) {
            const std::string_view folder = files.folder(index);
            folderKey = PathKey(folder.size() > sourceLength ? folder.substr(sourceLength) : std::string_view());
        }
        places.push_back(memory.placeOf(PathKey(files.name(index), folderKey)));
    }
}

std::optional<ClockShift> RunMemory::sourceShift(const FileList& files, bool sourceKeepsLocalTime) const
{
    if (places.empty()) {
        return std::nullopt;
    }
    const PairMemory& memory = store->memory();
    std::optional<std::int64_t> shift;
    std::vector<std::size_t> moved;
    for (std::size_t index = 0; index < places.size(); ++index) {
        // The marks stay empty until a copy of a remembered file is recorded, so they must not be
        // indexed before that.
        if (places[index] == PairMemory::none || (!copied.empty() && copied[places[index]])) {
            continue;
        }
        const RememberedSide before = memory.at(places[index]).side(sourceLetter);
        if (!before.known) {
            continue;
        }
        if (before.size != files.size(index)) {
            return std::nullopt;
        }
        const std::int64_t steps = twoSecondStep(files.lastWrite(index).seconds) - twoSecondStep(before.seconds);
        // One file that stayed put, or moved by another amount, is enough to rule a clock shift
        // out.
        if (steps == 0 || (shift && *shift != steps)) {
            return std::nullopt;
        }
        shift = steps;
        moved.push_back(index);
    }
    constexpr std::int64_t hourInSteps = 3600 / 2;
    // The count is tested first: with no file moved, the shift holds no value and must not be
    // read. An hour is 1800 steps either way, and on a drive that keeps local time it is put down
    // to the change of clocks.
    if (moved.size() < fewestForAShift || (sourceKeepsLocalTime && (*shift == hourInSteps || *shift == -hourInSteps))) {
        return std::nullopt;
    }
    return ClockShift{moved.size(), *shift * 2, spreadSample(moved)};
}

std::optional<RememberedFile> RunMemory::recalled(std::size_t index) const
{
    return knows(index) ? std::optional(store->memory().at(places[index])) : std::nullopt;
}

bool RunMemory::sourceChanged(const FileList& files, std::size_t index, const FileSystemTraits& source) const
{
    const std::optional<RememberedFile> before = recalled(index);
    return before && before->side(sourceLetter).known &&
           ChangedSince(before->side(sourceLetter), files.size(index), files.lastWrite(index), source.keepsLocalTime);
}

bool RunMemory::bothChanged(const FileList& files, std::size_t index, const FileInfo& target,
                            const FileSystemTraits& source, const FileSystemTraits& targetTraits) const
{
    const std::optional<RememberedFile> before = recalled(index);
    if (!before) {
        return false;
    }
    // The other side's letter: 'A' + 'B' is 65 + 66, so taking away 65 leaves 66, and the reverse.
    const RememberedSide& targetThen = before->side(static_cast<char>('A' + 'B' - sourceLetter));
    return targetThen.known && sourceChanged(files, index, source) &&
           ChangedSince(targetThen, target.size, target.lastWrite, targetTraits.keepsLocalTime);
}

void RunMemory::recordCopied(std::string_view folder, std::string_view name, const RememberedFile& file)
{
    if (!store || !records) {
        return;
    }
    path.assign(folder).append(name);
    if (knowsFiles()) {
        if (const std::uint32_t place = store->memory().placeOf(PathKey(path)); place != PairMemory::none) {
            // The first call sizes the marks to the memory, all false; later ones leave those
            // already set in place.
            copied.resize(store->memory().size());
            copied[place] = true;
        }
    }
    store->record(path, file);
}

void RunMemory::agree(std::size_t index, std::string_view folder, std::string_view name, const RememberedFile& file)
{
    if (!store || !records) {
        return;
    }
    if (knows(index) && store->memory().at(places[index]) == file) {
        store->recordAsRemembered(places[index]);
        return;
    }
    path.assign(folder).append(name);
    store->record(path, file);
}

void RunMemory::keepAgreed(std::size_t index)
{
    if (store && records && knows(index)) {
        store->recordAsRemembered(places[index]);
    }
}

void RunMemory::end(bool keep, bool cutShort)
{
    places.clear();
    PairStore* used = store;
    // Let go before the commit, which may throw: either way this object no longer refers to the
    // store, and later calls record nothing.
    store = nullptr;
    if (!used) {
        return;
    }
    if (!keep || !records) {
        used->abandon();
        return;
    }
    used->commit(cutShort);
}
