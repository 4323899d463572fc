#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

// The full source paths of one pass, in the order the scan met them, with the last-write time the scan
// saw. Held in one block of text, so a tree of a million files costs one allocation per doubling rather
// than one per path.
class FileList {
public:
    void clear();
    void append(std::string_view folder, std::string_view name, const timespec& lastWrite);
    std::size_t size() const { return ends.size(); }
    std::string_view operator[](std::size_t index) const;
    const timespec& lastWrite(std::size_t index) const { return lastWrites[index]; }

private:
    std::string text;
    std::vector<std::size_t> ends;
    std::vector<timespec> lastWrites;
};
