#pragma once

#include <string>

// A small file system mounted at a folder for one test and unmounted when the object goes. Mounting needs root:
// where it is refused, mounted() is false and problem() says why.
class ScratchMount {
public:
    enum class Kind { Tmpfs, VfatImage, ExfatFuseImage, BtrfsImage };

    // `size` in KiB. A tmpfs's top folder gets the mode 0755, as a disk's usually has. A vfat image is mounted
    // on a loop device, or through fusefat where the kernel has no vfat; an exFAT image through exfat-fuse; a
    // btrfs image (at least 110 MiB) on a loop device.
    ScratchMount(Kind kind, const std::string& mountPoint, int size);
    // The folder `source` shown again at `mountPoint` (mount --bind).
    ScratchMount(const std::string& source, const std::string& mountPoint);
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;
    ~ScratchMount();

    bool mounted() const { return problem_.empty(); }
    const std::string& problem() const { return problem_; }

private:
    std::string mountPoint;
    std::string problem_;
};
