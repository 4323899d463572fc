#pragma once

#include "engine/FileIdentity.h"
#include <cstddef>
#include <cstdint>

#include <string>
#include <string_view>
#include <vector>

// The source files of one pass, in the order the scan met them, with the last-write time and size the scan saw.
// Each folder's text is held once and names in one block, so a tree of a million files costs a few
// allocations per doubling rather than one per path.
class FileList {
public:
    void clear();
    void append(std::string_view folder, std::string_view name, const FileTime& lastWrite, std::uint64_t size);
    std::size_t size() const { return entries.size(); }
    // The full path: folder and name.
    std::string operator[](std::size_t index) const;
    // The folder as the scan gave it, ending in a separator; files of one folder are next to each other.
    std::string_view folder(std::size_t index) const;
    std::size_t folderNumber(std::size_t index) const { return entries[index].folder; }
    std::string_view name(std::size_t index) const;
    const FileTime& lastWrite(std::size_t index) const { return entries[index].lastWrite; }
    std::uint64_t size(std::size_t index) const { return entries[index].size; }

private:
    struct Entry {
        std::size_t nameEnd;
        std::uint32_t folder;
        FileTime lastWrite;
        std::uint64_t size;
    };

    std::string folders;
    std::vector<std::size_t> folderEnds;
    std::string names;
    std::vector<Entry> entries;
};
