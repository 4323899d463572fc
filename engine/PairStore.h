#pragma once

#include "engine/FileServices.h"
#include "engine/PairMemory.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// The two chosen folders of a pair, as a run finds them.
struct PairPlaces {
    std::string pathA; // absolute, links, "." and ".." resolved: one for every spelling of the folder
    std::string pathB;
    std::optional<VolumePlace> volumeA{};
    std::optional<VolumePlace> volumeB{};
};

// What a run learns of the last run of its pair when it opens the memory.
struct LastRun {
    // The files each side held at the end of the last run; 0 and 0 on a first run.
    std::size_t filesA = 0;
    std::size_t filesB = 0;
    // When the memory could not be read: why, and where it was set aside. The run goes without it.
    std::string problem{};
    std::string setAsideAt{};
    // Whether each volume of the pair finds names whatever their case, as earlier runs learnt it, by
    // VolumePlace::volume.
    std::map<std::string, bool> caseOfVolumes{};
    std::size_t files(char letter) const { return letter == 'A' ? filesA : filesB; }
};

// Keeps what each run of a pair of folders saw, for the next run of that pair. Used from the run's thread.
class PairStore {
public:
    virtual ~PairStore() = default;

    // Opens the memory of the pair: found by both paths or, where a drive is mounted elsewhere now, by
    // where each folder stands on its volume. A missing memory is a first run; one that cannot be read is
    // set aside and said in LastRun. Never throws.
    virtual LastRun open(const PairPlaces& places) = 0;
    // What the last run saw; empty on a first run. May wait for it to be read.
    virtual const PairMemory& memory() = 0;
    // What this run saw of one file; a later record of the same path replaces an earlier one.
    virtual void record(std::string_view relativePath, const RememberedFile& file) = 0;
    // The file at `place` of memory() was seen just as remembered: what record() would say, at no cost.
    virtual void recordAsRemembered(std::uint32_t place) = 0;
    // What this run learnt of a volume of the pair: whether it finds names whatever their case. commit() keeps
    // it, even when no file changed.
    virtual void recordCase(const std::string& volume, bool ignoresCase) = 0;
    // Makes what was recorded the pair's memory in one step, keeping the previous one beside it. With
    // `keepUnrecorded`, files of the last memory this run did not record stay as they were (a run cut
    // short). Throws std::runtime_error with the reason when it cannot be written.
    virtual void commit(bool keepUnrecorded) = 0;
    // Drops what was recorded: the memory stays as it was.
    virtual void abandon() noexcept = 0;
    // Forgets the pair, so that its next run is a first run.
    virtual void forget(const PairPlaces& places) = 0;
};
