#pragma once

#include "engine/FileList.h"
#include "engine/FileServices.h"
#include "engine/PairStore.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Every file of a side that the last run knew, moved in time by the same amount since.
struct ClockShift {
    std::size_t files;
    std::int64_t seconds;
    // Some of those files, by their index in the pass's list, to compare with the other side.
    std::vector<std::size_t> sample;
};

// Whether a side of a file changed since the last run: another size, or a last write in another two-second
// step, but not the exact hour a drive that keeps local time moves by when the clocks change.
bool ChangedSince(const RememberedSide& before, std::uint64_t size, const FileTime& lastWrite, bool keepsLocalTime);

// One run's use of its pair's memory: for each file, the last version both sides agreed on (one a run copied,
// or found the same on both sides), and what this run agrees on. Without a store it knows nothing and
// records nothing.
class RunMemory {
public:
    // A store to read; it is written to only with `records`.
    void begin(PairStore* store, bool records);
    LastRun open(const PairPlaces& places);
    bool knowsFiles() const { return store && !store->memory().empty(); }
    bool recording() const { return store && records; }

    // For each pass, once its source is scanned: finds what the last run saw of each file. The files'
    // folders begin with the `sourceLength` bytes of the source's path.
    void startPass(const FileList& files, std::size_t sourceLength, char sourceLetter);
    // When every file of the pass's source that the memory knows (at least ten), but those this run copied,
    // moved by the same amount.
    std::optional<ClockShift> sourceShift(const FileList& files, bool sourceKeepsLocalTime) const;
    // Whether the memory holds the pass's file `index`.
    bool knows(std::size_t index) const { return index < places.size() && places[index] != PairMemory::none; }
    // The version both sides last agreed on of the pass's file `index`.
    std::optional<RememberedFile> recalled(std::size_t index) const;
    // Whether the source of the pass's file `index` moved away from the agreed version.
    bool sourceChanged(const FileList& files, std::size_t index, const FileSystemTraits& source) const;
    // Whether both sides of the file moved away from the agreed version, the target being `target` now.
    bool bothChanged(const FileList& files, std::size_t index, const FileInfo& target, const FileSystemTraits& source,
                     const FileSystemTraits& targetTraits) const;

    // A copy this run put in place, by its folder below both tops and its name: both sides agree on it.
    void recordCopied(std::string_view folder, std::string_view name, const RememberedFile& file);
    // Both sides of the pass's file `index` found the same version; costs nothing when the memory has it.
    void agree(std::size_t index, std::string_view folder, std::string_view name, const RememberedFile& file);
    // The sides of the pass's file `index` do not agree now: the memory keeps the version they last agreed on.
    void keepAgreed(std::size_t index);
    // Whether the volume of side `letter` finds names whatever their case, as a run of the pair learnt it.
    std::optional<bool> ignoresCase(char letter) const;
    // What this run learnt of it: kept for the next runs when this one records.
    void learnCase(char letter, bool ignoresCase);

    // Ends the run's use of the memory: what was recorded becomes the memory unless the run was refused or
    // stopped for safety. Throws std::runtime_error when it cannot be written.
    void end(bool keep, bool cutShort);

private:
    PairStore* store = nullptr;
    bool records = false;
    char sourceLetter = 0;
    // The place in the memory of each file of the pass, PairMemory::none for those it does not hold.
    std::vector<std::uint32_t> places;
    // By place in the memory, the copies this run made: an earlier pass's copies are no clock's doing.
    std::vector<bool> copied;
    std::string path;
    // The volume of each side, where it has an identity, and what is known of each volume's case.
    std::optional<std::string> volumeA;
    std::optional<std::string> volumeB;
    std::map<std::string, bool> caseOfVolumes;
    const std::optional<std::string>& volumeOf(char letter) const { return letter == 'A' ? volumeA : volumeB; }
};

// A side as this run saw it.
RememberedSide SeenSide(std::uint64_t size, const FileTime& lastWrite);
