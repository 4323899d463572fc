#pragma once

#include <compare>
#include <cstdint>

// A file's last-write time as its file system keeps it, from the Unix epoch in UTC. `nanoseconds` holds
// only what the file system's resolution keeps (whole seconds on some, 100 ns steps on others, two-second
// steps on FAT).
struct FileTime {
    std::int64_t seconds = 0;
    std::uint32_t nanoseconds = 0;
    auto operator<=>(const FileTime&) const = default;
};

// One file system, as the implementation tells them apart while a run lasts.
struct FileSystemId {
    std::uint64_t value = 0;
    auto operator<=>(const FileSystemId&) const = default;
};

// One file or folder, whatever path reaches it: its file system and its number there.
struct FileId {
    FileSystemId fileSystem;
    std::uint64_t file = 0;
    auto operator<=>(const FileId&) const = default;
};
