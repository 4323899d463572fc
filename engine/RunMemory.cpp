#include "engine/RunMemory.h"
#include "engine/TimeComparison.h"

namespace {

constexpr std::size_t fewestForAShift = 10;

std::int64_t twoSecondStep(std::int64_t seconds)
{
    return seconds >= 0 ? seconds / 2 : (seconds - 1) / 2;
}

} // namespace

bool ChangedSince(const RememberedSide& before, std::uint64_t size, const FileTime& lastWrite, bool keepsLocalTime)
{
    if (before.size != size) {
        return true;
    }
    const FileTime then{before.seconds, 0};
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
    std::size_t known = 0;
    for (std::size_t index = 0; index < places.size(); ++index) {
        if (places[index] == PairMemory::none) {
            continue;
        }
        const RememberedSide before = memory.at(places[index]).side(sourceLetter);
        if (!before.known) {
            continue;
        }
        if (before.size != files.size(index)) {
            return std::nullopt;
        }
        const std::int64_t moved = twoSecondStep(files.lastWrite(index).seconds) - twoSecondStep(before.seconds);
        if (moved == 0 || (shift && *shift != moved)) {
            return std::nullopt;
        }
        shift = moved;
        ++known;
    }
    constexpr std::int64_t hourInSteps = 3600 / 2;
    if (known < fewestForAShift || (sourceKeepsLocalTime && (*shift == hourInSteps || *shift == -hourInSteps))) {
        return std::nullopt;
    }
    return ClockShift{known, *shift * 2};
}

std::optional<RememberedFile> RunMemory::recalled(std::size_t index) const
{
    if (index >= places.size() || places[index] == PairMemory::none) {
        return std::nullopt;
    }
    return store->memory().at(places[index]);
}

bool RunMemory::bothChanged(const FileList& files, std::size_t index, const FileInfo& target,
                            const FileSystemTraits& source, const FileSystemTraits& targetTraits) const
{
    const std::optional<RememberedFile> before = recalled(index);
    if (!before) {
        return false;
    }
    const char targetLetter = static_cast<char>('A' + 'B' - sourceLetter);
    const RememberedSide& sourceThen = before->side(sourceLetter);
    const RememberedSide& targetThen = before->side(targetLetter);
    return sourceThen.known && targetThen.known &&
           ChangedSince(sourceThen, files.size(index), files.lastWrite(index), source.keepsLocalTime) &&
           ChangedSince(targetThen, target.size, target.lastWrite, targetTraits.keepsLocalTime);
}

void RunMemory::record(std::string_view folder, std::string_view name, const RememberedFile& file)
{
    if (!store || !records) {
        return;
    }
    path.assign(folder).append(name);
    store->record(path, file);
}

void RunMemory::record(std::size_t index, std::string_view folder, std::string_view name, const RememberedFile& file)
{
    if (!store || !records) {
        return;
    }
    if (index < places.size() && places[index] != PairMemory::none && store->memory().at(places[index]) == file) {
        store->recordAsRemembered(places[index]);
        return;
    }
    record(folder, name, file);
}

void RunMemory::end(bool keep, bool cutShort)
{
    places.clear();
    PairStore* used = store;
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
