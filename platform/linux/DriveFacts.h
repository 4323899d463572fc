#pragma once

#include "engine/FileServices.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

// What the services learn of the file system of a folder: asked once per mount and kept, since learning some
// of it may write a probe file, and the services may be asked from several threads.
class DriveFacts {
public:
    FileSystemTraits traitsOf(int folderFd);
    std::optional<bool> ignoresCase(int folderFd, ProbeFile probe);
    // Whether files there can be given an owner: FAT and exFAT keep none.
    bool holdsOwners(int folderFd);
    // Not kept: it depends on the folder, and a run asks it once per side.
    std::optional<VolumePlace> volumePlaceOf(int folderFd);

private:
    struct Learnt {
        std::optional<FileSystemTraits> traits;
        std::optional<bool> ignoresCase;
    };

    // The mount's `fact`, learnt by `learn` when not known yet; kept unless `learn` could not tell. The lock is
    // not held while learning.
    template <class Fact, class Learn>
    std::optional<Fact> known(int folderFd, std::optional<Fact> Learnt::*fact, Learn learn);

    std::mutex mutex;
    // By the kernel's unique mount id, never given to another mount: a drive mounted again, or another in its
    // place, is learnt anew.
    std::map<std::uint64_t, Learnt> mounts;
};
