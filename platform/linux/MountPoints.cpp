/*
 * Lists the mounts under an open folder and opens a folder below it by relative path. The listing
 * compares the kernel's text paths, while the opening starts from the descriptor and walks down
 * name by name, so a path given by the first can be handed to the second.
 */
#include "platform/linux/MountPoints.h"
#include "platform/linux/KernelPath.h"
#include "platform/posix/FileDescriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <mntent.h>

#include <algorithm>
#include <array>
#include <memory>

std::vector<std::string> MountPointsBelow(int folderFd)
{
    std::vector<std::string> below;
    std::string prefix = KernelPathOf(folderFd);
    if (prefix.empty() || prefix.front() != '/') {
        return below;
    }
    // The closing slash keeps siblings out: below "/mnt/a/", "/mnt/ab" does not match and
    // "/mnt/a/b" gives "b".
    if (prefix.back() != '/') {
        prefix.push_back('/');
    }
    const std::unique_ptr<FILE, int (*)(FILE*)> table(setmntent("/proc/self/mounts", "r"), endmntent);
    if (!table) {
        return below;
    }
    // getmntent_r gives mount points with their escaped spaces, tabs and backslashes decoded.
    std::array<char, 4096> buffer{};
    mntent entry{};
    while (getmntent_r(table.get(), &entry, buffer.data(), static_cast<int>(buffer.size())) != nullptr) {
        const std::string_view path = entry.mnt_dir;
        if (path.size() > prefix.size() && path.starts_with(prefix)) {
            below.emplace_back(path.substr(prefix.size()));
        }
    }
    return below;
}

int OpenFolderBelow(int folderFd, const std::string& relative)
{
    // A duplicate, since the loop closes each folder it leaves and the caller's must stay open.
    int fd = fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    for (std::size_t begin = 0; fd >= 0 && begin < relative.size();) {
        const std::size_t end = std::min(relative.find('/', begin), relative.size());
        const std::string name = relative.substr(begin, end - begin);
        begin = end + 1;
        if (name.empty()) {
            continue;
        }
        const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // close may change errno, and the caller needs the one openat left.
        const int error = errno;
        close(fd);
        errno = error;
        fd = next;
    }
    return fd;
}
