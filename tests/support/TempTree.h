#pragma once

#include "engine/FileIdentity.h"
#include "tests/support/LocalTime.h" // the trees' times are written as local times

#include <initializer_list>
#include <string>
#include <vector>

// A temporary folder removed with everything in it when the object goes.
class TempTree {
public:
    TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;
    ~TempTree();

    // The absolute path of a place inside the tree; "" for the tree itself. Never ends in '/'.
    std::string path(const std::string& relative = "") const;

    // Creates the files (and their folders) of a compact description: "a/b.txt" makes a file whose
    // content is its own relative path, "a/c/" makes only a folder.
    void build(std::initializer_list<std::string> entries);
    void writeFile(const std::string& relative, const std::string& content);
    std::string readFile(const std::string& relative) const;
    bool exists(const std::string& relative) const;

    void setLastWrite(const std::string& relative, FileTime time);
    FileTime lastWrite(const std::string& relative) const;

    // Every file and folder below `relative`, as relative paths in name order; folders end in '/'.
    std::vector<std::string> listing(const std::string& relative = "") const;

private:
    std::string root;
};
