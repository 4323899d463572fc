#pragma once

#include <optional>
#include <string>

// The identity of the volume a mount shows, the same wherever it is mounted: "uuid:" and the name of the link
// of `byUuidFolder` that leads to the mount's source, else "serial:" and the serial number of a FAT or exFAT
// source this process may read; none for a source that is no device or image (tmpfs, a network share).
std::optional<std::string> VolumeNameOf(const std::string& source,
                                        const std::string& byUuidFolder = "/dev/disk/by-uuid");
