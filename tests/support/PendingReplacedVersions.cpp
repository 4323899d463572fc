#include "platform/windows/ReplacedVersions.h"

#include <system_error>

// Keeps nothing: the tests that link it never ask for a version to be kept.
ReplacedVersions::ReplacedVersions(bool)
{
}

void ReplacedVersions::keep(const std::wstring&, const std::wstring&)
{
    throw std::system_error(std::make_error_code(std::errc::not_supported), "no replaced versions yet");
}

std::string ReplacedVersions::versionsFolderBelow(const std::wstring&) const
{
    return {};
}
