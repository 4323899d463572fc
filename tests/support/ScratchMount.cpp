#include "tests/support/ScratchMount.h"
#include "tests/support/ShellCommand.h"

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

// The image's file system and how to mount it: shell commands, tried in turn, that mount $IMAGE at $MOUNT.
struct ImageKind {
    std::string what;
    std::string make; // followed by the image's path
    std::vector<std::string> mounts;
};

ImageKind ImageKindOf(ScratchMount::Kind kind)
{
    switch (kind) {
    case ScratchMount::Kind::VfatImage:
        // Kernels built without vfat still mount it through FUSE.
        return {"vfat (dosfstools)",
                "mkfs.vfat",
                {R"(mount -o loop "$IMAGE" "$MOUNT")", R"(fusefat -o rw+ "$IMAGE" "$MOUNT")"}};
    case ScratchMount::Kind::ExfatFuseImage:
        // As root, exfat-fuse mounts only a block device; the loop device goes once the mount lets go of it.
        return {"exFAT (exfatprogs, exfat-fuse)",
                "mkfs.exfat",
                {R"(LOOP=$(losetup --find --show "$IMAGE") && { mount.exfat-fuse "$LOOP" "$MOUNT"; STATUS=$?; )"
                 R"(losetup --detach "$LOOP"; exit $STATUS; })"}};
    default:
        return {"btrfs (btrfs-progs)", "mkfs.btrfs -q", {R"(mount -o loop "$IMAGE" "$MOUNT")"}};
    }
}

} // namespace

ScratchMount::ScratchMount(Kind kind, const std::string& mountPoint, int size)
    : mountPoint(mountPoint)
{
    std::filesystem::create_directories(mountPoint);
    if (kind == Kind::Tmpfs) {
        const std::string options = "size=" + std::to_string(size) + "k,mode=0755";
        if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            problem_ = "cannot mount a tmpfs (needs root): " + std::string(std::strerror(errno));
        }
        return;
    }
    const ImageKind image = ImageKindOf(kind);
    const std::string imagePath = mountPoint + ".img";
    problem_ = FailureOf("truncate -s " + std::to_string(size) + "K '" + imagePath + "' && " + image.make + " '" +
                         imagePath + "'");
    if (!problem_.empty()) {
        problem_ = "cannot make a " + image.what + " image: " + problem_;
        return;
    }
    std::string failures;
    for (const std::string& command : image.mounts) {
        const std::string failure = FailureOf("IMAGE='" + imagePath + "' MOUNT='" + mountPoint + "'; " + command);
        if (failure.empty()) {
            return;
        }
        failures += failure;
    }
    problem_ = "cannot mount a " + image.what + " image (needs root, loop devices or FUSE): " + failures;
}

ScratchMount::ScratchMount(const std::string& source, const std::string& mountPoint)
    : mountPoint(mountPoint)
{
    std::filesystem::create_directories(mountPoint);
    if (mount(source.c_str(), mountPoint.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        problem_ = "cannot make a bind mount (needs root): " + std::string(std::strerror(errno));
    }
}

ScratchMount::~ScratchMount()
{
    // Detached even while something still has it open, so that no test leaves a mount behind.
    if (mounted()) {
        umount2(mountPoint.c_str(), MNT_DETACH);
    }
}
