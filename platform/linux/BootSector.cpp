/*
 * Recognizes FAT and exFAT by the text each format writes at a fixed place in the first sector,
 * and takes the volume serial number from the place that goes with that format. ReadBootSector()
 * fetches the bytes and BootSectorOf() interprets them, so the latter works on bytes from
 * elsewhere too.
 */
#include "platform/linux/BootSector.h"
#include "platform/posix/FileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace {

constexpr std::size_t sectorSize = 512;

bool HasAt(std::string_view sector, std::size_t offset, std::string_view text)
{
    return sector.size() >= offset + text.size() && sector.substr(offset, text.size()) == text;
}

// Four bytes, little-endian, shown as blkid and Windows show them.
std::string SerialAt(std::string_view sector, std::size_t offset)
{
    unsigned value = 0;
    // Goes from the last byte to the first, so the bytes 78 56 34 12 make 0x12345678, shown as
    // "1234-5678".
    for (std::size_t index = 4; index-- > 0;) {
        value = (value << 8) | static_cast<unsigned char>(sector[offset + index]);
    }
    char text[10];
    std::snprintf(text, sizeof text, "%04X-%04X", value >> 16, value & 0xFFFF);
    return text;
}

} // namespace

BootSector BootSectorOf(std::string_view sector)
{
    // SerialAt() indexes without a check of its own; this one covers its highest offset, 103.
    if (sector.size() < sectorSize) {
        return {};
    }
    if (HasAt(sector, 3, "EXFAT   ")) {
        return {BootSector::Format::ExFat, SerialAt(sector, 100)};
    }
    if (HasAt(sector, 82, "FAT32   ")) {
        return {BootSector::Format::Fat, SerialAt(sector, 67)};
    }
    // The common beginning of "FAT12" and "FAT16", which keep the serial number at the same
    // offset.
    if (HasAt(sector, 54, "FAT1")) {
        return {BootSector::Format::Fat, SerialAt(sector, 39)};
    }
    return {};
}

// Without waiting: a source that names a FIFO must not hold the run.
std::optional<BootSector> ReadBootSector(const std::string& source)
{
    // A source such as "tmpfs" is no path and would otherwise be looked up in the working
    // directory.
    if (!source.starts_with('/')) {
        return std::nullopt;
    }
    const FileDescriptor device(open(source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (!device.isOpen() || fstat(device.get(), &status) != 0 ||
        !(S_ISBLK(status.st_mode) || S_ISREG(status.st_mode))) {
        return std::nullopt;
    }
    std::string sector(sectorSize, '\0');
    // A short read counts as a failure, so an image file of less than 512 bytes gives none.
    if (pread(device.get(), sector.data(), sector.size(), 0) != static_cast<ssize_t>(sector.size())) {
        return std::nullopt;
    }
    return BootSectorOf(sector);
}
