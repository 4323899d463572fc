#pragma once

#include <optional>
#include <string>
#include <string_view>

// What the first sector of a volume tells of a FAT or exFAT file system.
struct BootSector {
    enum class Format { Unknown, Fat, ExFat };
    Format format = Format::Unknown;
    std::string serial; // the volume serial number as "XXXX-XXXX"; empty for Unknown
};

// Reads the first sector of `source` (a block device or an image file) when this process may; none otherwise.
std::optional<BootSector> ReadBootSector(const std::string& source);
// What the bytes of a first sector say.
BootSector BootSectorOf(std::string_view sector);
