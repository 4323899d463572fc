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
};

// Whether a side of a file changed since the last run: another size, or a last write in another two-second
// step, but not the exact hour a drive that keeps local time moves by when the clocks change.
bool ChangedSince(const RememberedSide& before, std::uint64_t size, const FileTime& lastWrite, bool keepsLocalTime);

// One run's use of its pair's memory: what the last run saw, file by file, and what this run sees. Without
// a store it knows nothing and records nothing.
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
    // When every file of the pass's source that the last run knew (at least ten) moved by the same amount.
    std::optional<ClockShift> sourceShift(const FileList& files, bool sourceKeepsLocalTime) const;
    // What the last run saw of the pass's file `index`.
    std::optional<RememberedFile> recalled(std::size_t index) const;
    // Whether both sides of the file changed since the last run, the target being `target` now.
    bool bothChanged(const FileList& files, std::size_t index, const FileInfo& target, const FileSystemTraits& source,
                     const FileSystemTraits& targetTraits) const;

    // Whether the volume of side `letter` finds names whatever their case, as a run of the pair learnt it.
    std::optional<bool> ignoresCase(char letter) const;
    // What this run learnt of it: kept for the next runs when this one records.
    void learnCase(char letter, bool ignoresCase);

    // What this run saw of a file, by its folder below both tops and its name.
    void record(std::string_view folder, std::string_view name, const RememberedFile& file);
    // The same for the pass's file `index`, which costs nothing when it is as the memory has it.
    void record(std::size_t index, std::string_view folder, std::string_view name, const RememberedFile& file);

    // Ends the run's use of the memory: what was recorded becomes the memory unless the run was refused or
    // stopped for safety. Throws std::runtime_error when it cannot be written.
    void end(bool keep, bool cutShort);

private:
    PairStore* store = nullptr;
    bool records = false;
    char sourceLetter = 0;
    // The place in the memory of each file of the pass, PairMemory::none for those it does not hold.
    std::vector<std::uint32_t> places;
    std::string path;
    // The volume of each side, where it has an identity, and what is known of each volume's case.
    std::optional<std::string> volumeA;
    std::optional<std::string> volumeB;
    std::map<std::string, bool> caseOfVolumes;
    const std::optional<std::string>& volumeOf(char letter) const { return letter == 'A' ? volumeA : volumeB; }
};

// A side as this run saw it.
RememberedSide SeenSide(std::uint64_t size, const FileTime& lastWrite);
