#include "tests/support/ScratchMount.h"
#include "tests/support/ShellCommand.h"

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

// The image's file system and how to mount it: shell commands, tried in turn, that mount $IMAGE at $MOUNT,
// with $FUSE_ENV in the environment of a FUSE driver.
struct ImageKind {
    std::string what;
    std::string make; // followed by the image's path
    std::vector<std::string> mounts;
};

// fusefat names neither its image nor itself when given a name of its own: both are given.
const char* const fusefatMount = R"(env $FUSE_ENV fusefat -o rw+,fsname="$IMAGE",subtype=fusefat "$IMAGE" "$MOUNT")";

ImageKind ImageKindOf(ScratchMount::Kind kind)
{
    switch (kind) {
    case ScratchMount::Kind::VfatImage:
        // Kernels built without vfat still mount it through FUSE.
        return {"vfat (dosfstools)", "mkfs.vfat", {R"(mount -o loop "$IMAGE" "$MOUNT")", fusefatMount}};
    case ScratchMount::Kind::FusefatImage:
        return {"FAT32 (dosfstools, fusefat)", "mkfs.vfat -F 32", {fusefatMount}};
    case ScratchMount::Kind::ExfatFuseImage:
        // As root, exfat-fuse mounts only a block device; the loop device goes once the mount lets go of it.
        return {"exFAT (exfatprogs, exfat-fuse)",
                "mkfs.exfat",
                {R"(LOOP=$(losetup --find --show "$IMAGE") && { env $FUSE_ENV mount.exfat-fuse "$LOOP" "$MOUNT"; )"
                 R"(STATUS=$?; losetup --detach "$LOOP"; exit $STATUS; })"}};
    default:
        return {"btrfs (btrfs-progs)", "mkfs.btrfs -q", {R"(mount -o loop "$IMAGE" "$MOUNT")"}};
    }
}

// Whether a process, a FUSE driver or a loop device's, still has `path` open.
bool IsOpenAnywhere(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path wanted = std::filesystem::weakly_canonical(path, error);
    for (std::filesystem::directory_iterator process("/proc", error), end; !error && process != end;
         process.increment(error)) {
        std::error_code gone;
        for (std::filesystem::directory_iterator fd(process->path() / "fd", gone); !gone && fd != end;
             fd.increment(gone)) {
            std::error_code unreadable;
            if (std::filesystem::read_symlink(fd->path(), unreadable) == wanted) {
                return true;
            }
        }
    }
    std::string loops = RunCommand("losetup --associated '" + path + "'").output;
    return !loops.empty();
}

} // namespace

ScratchMount::ScratchMount(Kind kind, const std::string& mountPoint, int size, const Options& options)
    : mountPoint(mountPoint)
{
    std::filesystem::create_directories(mountPoint);
    if (kind == Kind::Tmpfs) {
        const std::string tmpfsOptions = "size=" + std::to_string(size) + "k,mode=0755";
        if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, tmpfsOptions.c_str()) != 0) {
            problem_ = "cannot mount a tmpfs (needs root): " + std::string(std::strerror(errno));
        }
        return;
    }
    const ImageKind image = ImageKindOf(kind);
    imagePath = options.image.empty() ? mountPoint + ".img" : options.image;
    if (!std::filesystem::exists(imagePath)) {
        problem_ = FailureOf("truncate -s " + std::to_string(size) + "K '" + imagePath + "' && " + image.make + " '" +
                             imagePath + "'");
        if (!problem_.empty()) {
            problem_ = "cannot make a " + image.what + " image: " + problem_;
            return;
        }
    }
    const std::string fuseEnvironment = options.timeZone.empty() ? "" : "TZ=" + options.timeZone;
    std::string failures;
    for (const std::string& command : image.mounts) {
        const std::string failure = FailureOf("IMAGE='" + imagePath + "' MOUNT='" + mountPoint + "' FUSE_ENV='" +
                                              fuseEnvironment + "'; " + command);
        if (failure.empty()) {
            return;
        }
        failures += failure;
    }
    problem_ = "cannot mount a " + image.what + " image (needs root, loop devices or FUSE): " + failures;
}

ScratchMount::ScratchMount(const std::string& source, const std::string& mountPoint, bool readOnly)
    : mountPoint(mountPoint)
{
    std::filesystem::create_directories(mountPoint);
    if (mount(source.c_str(), mountPoint.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        problem_ = "cannot make a bind mount (needs root): " + std::string(std::strerror(errno));
        return;
    }
    // A bind mount takes read-only only when mounted again.
    if (readOnly && mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        problem_ = "cannot make a bind mount read-only: " + std::string(std::strerror(errno));
        umount2(mountPoint.c_str(), MNT_DETACH);
    }
}

ScratchMount::~ScratchMount()
{
    // Detached even while something still has it open, so that no test leaves a mount behind.
    if (mounted()) {
        umount2(mountPoint.c_str(), MNT_DETACH);
    }
}

std::string ScratchMount::unmount()
{
    if (!mounted()) {
        return problem_;
    }
    if (umount2(mountPoint.c_str(), 0) != 0) {
        return "cannot unmount " + mountPoint + ": " + std::strerror(errno);
    }
    problem_ = "unmounted";
    // A FUSE driver writes out what it holds after the mount is gone; two drivers on one image would spoil it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!imagePath.empty() && IsOpenAnywhere(imagePath)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return "the image " + imagePath + " is still in use after its unmount";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "";
}
