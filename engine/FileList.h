#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The full source paths of one pass, in the order the scan met them. Held in one block of text,
// so a tree of a million files costs one allocation per doubling rather than one per path.
class FileList {
public:
    void clear();
    void append(std::string_view folder, std::string_view name);
    std::size_t size() const { return ends.size(); }
    std::string_view operator[](std::size_t index) const;

private:
    std::string text;
    std::vector<std::size_t> ends;
};
