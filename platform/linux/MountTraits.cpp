/*
 * Turns a mount's type into the traits of its file system. A type that names its format is
 * answered at once; a generic FUSE type is settled by the boot sector of its source, and whatever
 * stays unknown gets the default traits.
 */
#include "platform/linux/MountTraits.h"
#include "platform/linux/BootSector.h"

namespace {

constexpr FileSystemTraits fatTraits{true, FileSystemTraits::NameRule::Fat};
constexpr FileSystemTraits exFatTraits{true, FileSystemTraits::NameRule::ExFat};

FileSystemTraits TraitsOfFormat(BootSector::Format format)
{
    switch (format) {
    case BootSector::Format::Fat:
        return fatTraits;
    case BootSector::Format::ExFat:
        return exFatTraits;
    default:
        return {};
    }
}

} // namespace

FileSystemTraits TraitsOfMount(const MountEntry& mount)
{
    const std::string& type = mount.type;
    if (type == "vfat" || type == "msdos" || type == "fuse.fusefat") {
        return fatTraits;
    }
    if (type == "exfat" || type == "fuse.exfat") {
        return exFatTraits;
    }
    if (type == "fuseblk" || type == "fuse") {
        // The source may be any word the mounter chose, so finding no sector is an ordinary
        // outcome.
        const std::optional<BootSector> sector = ReadBootSector(mount.source);
        return sector ? TraitsOfFormat(sector->format) : FileSystemTraits{};
    }
    return {};
}
