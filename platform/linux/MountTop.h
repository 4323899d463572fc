#pragma once

#include "platform/posix/FileDescriptor.h"

#include <memory>
#include <string>
#include <string_view>

// The mount point above an open folder (the top folder of the mount it is reached through, $topdir in the
// freedesktop.org trash standard, version 1.0) and the path from there down to the folder. Found by walking up through
// "..", so that no path is ever opened whole: a path may be longer than PATH_MAX.
class MountTop {
public:
    // `folderPath` is the folder's absolute path as text: its last components are tried first as the names on
    // the way down, which spares reading folders; one it gets wrong (a link on the way) is looked up.
    MountTop(int folderFd, std::string_view folderPath);

    int fd() const { return top->get(); }
    // Empty when the folder is the top itself; never starts or ends with '/'.
    const std::string& pathBelow() const { return below; }

private:
    std::unique_ptr<FileDescriptor> top;
    std::string below;
};
