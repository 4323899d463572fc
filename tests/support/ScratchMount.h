#pragma once

#include <string>

// A small file system mounted at a folder for one test and unmounted when the object goes. Mounting needs root:
// where it is refused, mounted() is false and problem() says why.
class ScratchMount {
public:
    enum class Kind { Tmpfs, VfatImage };

    // `size` in KiB. A tmpfs's top folder gets the mode 0755, as a disk's usually has. A vfat image is mounted
    // on a loop device, or through fusefat where the kernel has no vfat.
    ScratchMount(Kind kind, const std::string& mountPoint, int size);
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;
    ~ScratchMount();

    bool mounted() const { return problem_.empty(); }
    const std::string& problem() const { return problem_; }

private:
    std::string mountPoint;
    std::string problem_;
};
