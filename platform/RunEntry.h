#pragma once

#include "engine/FileIdentity.h"

#include <optional>
#include <string>
#include <vector>

// What a run registers for a folder it holds: whether it writes into it, and the identity of the folder
// and of each folder above it.
struct RunEntry {
    bool writes = false;
    std::vector<FileId> chain;

    // Either writes, and one's folder is the other's or one of the folders above it.
    bool meets(const RunEntry& other) const;
    // As a registration file holds it.
    std::string text() const;
    // The entry a registration file holds; none when it holds none.
    static std::optional<RunEntry> FromText(const std::string& content);
};
