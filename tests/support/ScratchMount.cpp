#include "ScratchMount.h"
#include "ShellCommand.h"

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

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
    const std::string image = mountPoint + ".img";
    problem_ = FailureOf("mkfs.vfat -C '" + image + "' " + std::to_string(size));
    if (!problem_.empty()) {
        problem_ = "cannot make a vfat image (dosfstools): " + problem_;
        return;
    }
    // Kernels built without vfat still mount it through FUSE.
    const std::string kernel = FailureOf("mount -o loop '" + image + "' '" + mountPoint + "'");
    const std::string fuse = kernel.empty() ? "" : FailureOf("fusefat -o rw+ '" + image + "' '" + mountPoint + "'");
    if (!fuse.empty()) {
        problem_ = "cannot mount a vfat image (needs root): " + kernel + fuse;
    }
}
ScratchMount::~ScratchMount()
{
    // Detached even while something still has it open, so that no test leaves a mount behind.
    if (mounted()) {
        umount2(mountPoint.c_str(), MNT_DETACH);
    }
}
