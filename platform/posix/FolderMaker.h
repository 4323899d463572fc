#pragma once

#include "platform/posix/FileDescriptor.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// Opens folders, making those that are missing (mode 0700). Unless done() is called, the folders it made
// are removed again when it goes, so that a trash that cannot be completed leaves nothing behind.
class FolderMaker {
public:
    enum class Links { Refused, Followed };

    FolderMaker() = default;
    FolderMaker(const FolderMaker&) = delete;
    FolderMaker& operator=(const FolderMaker&) = delete;
    ~FolderMaker();

    // Opens `name` in the open folder `parentFd`; the caller owns the descriptor returned. A link at `name`
    // is refused (ENOTDIR) unless `links` says to follow it.
    int open(int parentFd, const std::string& name, Links links = Links::Refused);
    void done() { made.clear(); }

private:
    // Each folder made, by a descriptor of its parent that stays open for the undoing.
    std::vector<std::pair<std::unique_ptr<FileDescriptor>, std::string>> made;
};
