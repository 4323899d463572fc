/*
 * Finds the mount points below an open folder by reading the folder's path from /proc/self/fd and
 * comparing it with the fifth field of each line of /proc/self/mountinfo. The list is also empty
 * when that path cannot be read.
 */
#include "MountPoints.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

namespace {

bool isOctal(char digit)
{
    return digit >= '0' && digit <= '7';
}

// The kernel writes space, tab, newline and backslash in a mount point as \ and three octal digits.
std::string unescaped(const std::string& field)
{
    std::string text;
    for (std::size_t at = 0; at < field.size(); ++at) {
        // For example \040 gives 0 * 64 + 4 * 8 + 0 = 32, a space. A backslash without three octal
        // digits after it is kept as it is.
        if (field[at] == '\\' && at + 3 < field.size() && isOctal(field[at + 1]) && isOctal(field[at + 2]) &&
            isOctal(field[at + 3])) {
            text.push_back(
                static_cast<char>((field[at + 1] - '0') * 64 + (field[at + 2] - '0') * 8 + (field[at + 3] - '0')));
            at += 3;
        } else {
            text.push_back(field[at]);
        }
    }
    return text;
}

std::string pathOf(int fd)
{
    std::string path(4096, '\0');
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    for (;;) {
        const ssize_t length = readlink(link.c_str(), path.data(), path.size());
        if (length < 0) {
            return {};
        }
        // readlink cuts a long path without an error, so a result that fills the buffer may be
        // incomplete and is read again with twice the room.
        if (static_cast<std::size_t>(length) < path.size()) {
            path.resize(static_cast<std::size_t>(length));
            return path;
        }
        path.resize(path.size() * 2);
    }
}

} // namespace

std::vector<std::string> MountPointsBelow(int folderFd)
{
    std::vector<std::string> below;
    std::string prefix = pathOf(folderFd);
    if (prefix.empty() || prefix.front() != '/') {
        return below;
    }
    // The closing slash keeps /mnt/ab from passing as below /mnt/a.
    if (prefix.back() != '/') {
        prefix.push_back('/');
    }
    std::ifstream table("/proc/self/mountinfo");
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string id, parent, device, root, mountPoint;
        fields >> id >> parent >> device >> root >> mountPoint;
        const std::string path = unescaped(mountPoint);
        // The size test matters for the root folder: "/" starts with itself but is not below
        // itself.
        if (path.size() > prefix.size() && path.starts_with(prefix)) {
            below.push_back(path);
        }
    }
    return below;
}
