#include "platform/windows/DriveFacts.h"

// What Windows's own file systems are like: they keep UTC and find a name whatever its case.
FileSystemTraits TraitsOfVolume(const std::wstring&)
{
    return {};
}

bool IgnoresCase(const std::wstring&)
{
    return true;
}

std::optional<VolumePlace> VolumePlaceOf(const std::wstring&)
{
    return std::nullopt;
}
