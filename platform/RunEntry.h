#pragma once

#include "engine/FileIdentity.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a run registers for a folder it holds: whether it writes into it, the folder by path and by the
// identity of it and of each folder above it, and the process that holds it. A reader trusts none of it
// before checking it against the system.
struct RunEntry {
    bool writes = false;
    std::string path;
    // The registering process's id and when it started, in the system's own units: an id alone may be
    // another process's by the time it is read.
    std::uint64_t process = 0;
    std::uint64_t processStart = 0;
    std::vector<FileId> chain;

    // Either writes, and one's folder is the other's or one of the folders above it.
    bool meets(const RunEntry& other) const;
    // As a registration file holds it.
    std::string text() const;
    // The entry a registration file holds; none when it holds none, or one of another version.
    static std::optional<RunEntry> FromText(const std::string& content);
};
