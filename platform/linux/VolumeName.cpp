/*
 * Names a volume by the first identity that can be had, trying the link folder before the boot
 * sector, which needs read access to the source.
 */
#include "platform/linux/VolumeName.h"
#include "platform/linux/BootSector.h"

#include <filesystem>

namespace {

// udev's links are readable by everyone, where the device itself usually is not.
std::optional<std::string> UuidOf(const std::string& source, const std::string& byUuidFolder)
{
    std::error_code error;
    const std::filesystem::path device = std::filesystem::canonical(source, error);
    if (error) {
        return std::nullopt;
    }
    // A missing or unreadable folder sets the error and ends the loop, which counts as no match.
    for (std::filesystem::directory_iterator links(byUuidFolder, error), end; !error && links != end;
         links.increment(error)) {
        std::error_code unresolved;
        // A dangling link resolves to an error of its own and is passed over without ending the
        // search.
        if (std::filesystem::canonical(links->path(), unresolved) == device && !unresolved) {
            return links->path().filename().string();
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> VolumeNameOf(const std::string& source, const std::string& byUuidFolder)
{
    // A source such as "tmpfs" is no path and would otherwise be resolved against the current
    // folder.
    if (!source.starts_with('/')) {
        return std::nullopt;
    }
    if (const std::optional<std::string> uuid = UuidOf(source, byUuidFolder)) {
        return "uuid:" + *uuid;
    }
    const std::optional<BootSector> sector = ReadBootSector(source);
    if (sector && sector->format != BootSector::Format::Unknown) {
        return "serial:" + sector->serial;
    }
    return std::nullopt;
}
