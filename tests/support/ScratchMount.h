#pragma once

#include <string>

// A small file system mounted at a folder for one test and unmounted when the object goes. Mounting needs root:
// where it is refused, mounted() is false and problem() says why.
class ScratchMount {
public:
    enum class Kind { Tmpfs, VfatImage, FusefatImage, ExfatFuseImage, BtrfsImage };

    struct Options {
        // The image file; made when it does not exist yet, else mounted as it is, so that a test can mount one
        // image again elsewhere. Empty: the mount point's path followed by ".img".
        std::string image;
        // The TZ of the FUSE driver's process: fusefat reads and writes FAT's local times in its zone.
        std::string timeZone;
    };

    // `size` in KiB. A tmpfs's top folder gets the mode 0755, as a disk's usually has. A vfat image is mounted
    // on a loop device, or through fusefat where the kernel has no vfat; a FusefatImage is a FAT32 image (at
    // least 33 MiB) mounted through fusefat even where the kernel has vfat; an exFAT image through exfat-fuse;
    // a btrfs image (at least 110 MiB) on a loop device. A FUSE mount names its image as its source, as a mount
    // of a drive names the drive.
    ScratchMount(Kind kind, const std::string& mountPoint, int size, const Options& options = {});
    // The folder `source` shown again at `mountPoint` (mount --bind), read-only when asked.
    ScratchMount(const std::string& source, const std::string& mountPoint, bool readOnly = false);
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;
    ~ScratchMount();

    bool mounted() const { return problem_.empty(); }
    const std::string& problem() const { return problem_; }
    const std::string& image() const { return imagePath; }

    // Unmounts now and waits until the FUSE driver has let go of the image, so that it can be mounted again.
    // Returns what went wrong; "" when all went well.
    std::string unmount();

private:
    std::string mountPoint;
    std::string imagePath;
    std::string problem_;
};
