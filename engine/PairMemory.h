#pragma once

#include "engine/FileIdentity.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// One side of a file as a run left it.
struct RememberedSide {
    bool known = false;
    std::uint64_t size = 0;
    std::int64_t seconds = 0; // the last write, Unix seconds
    bool operator==(const RememberedSide&) const = default;
};

// Both sides of a file, by the letters of the chosen folders.
struct RememberedFile {
    RememberedSide a;
    RememberedSide b;
    const RememberedSide& side(char letter) const { return letter == 'A' ? a : b; }
    RememberedSide& side(char letter) { return letter == 'A' ? a : b; }
    bool operator==(const RememberedFile&) const = default;
};

// A stable key of a path below both chosen folders ("photos/2024/a.jpg"): the same on every run and build.
// The key of a folder's path can be carried on with a name: PathKey(name, PathKey(folder)).
constexpr std::uint64_t emptyPathKey = 14695981039346656037ULL;
std::uint64_t PathKey(std::string_view relativePath, std::uint64_t keySoFar = emptyPathKey);

// What the last run of a pair saw, by path. Only keys are held, not paths: a million files cost about
// 40 MB. Filled once, then only read.
class PairMemory {
public:
    void reserve(std::size_t files) { entries.reserve(files); }
    void add(std::uint64_t key, const RememberedFile& file);
    // Once every file is added: makes them ready to recall.
    void seal();

    std::optional<RememberedFile> recall(std::string_view relativePath) const { return recall(PathKey(relativePath)); }
    std::optional<RememberedFile> recall(std::uint64_t key) const;
    // Where the file of `key` is held, to recall it again without a search; `none` when it is not.
    static constexpr std::uint32_t none = 0xFFFFFFFF;
    std::uint32_t placeOf(std::uint64_t key) const;
    RememberedFile at(std::uint32_t place) const;
    std::uint64_t keyAt(std::uint32_t place) const { return entries[place].key; }
    std::size_t size() const { return entries.size(); }
    bool empty() const { return entries.empty(); }

private:
    // 40 bytes: a side not known has the size `unknown`.
    struct Entry {
        std::uint64_t key;
        std::uint64_t sizeA;
        std::uint64_t sizeB;
        std::int64_t secondsA;
        std::int64_t secondsB;
    };
    std::vector<Entry> entries;
};
