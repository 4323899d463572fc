#include "StagingName.h"

#include <climits>
#include <cstdint>
#include <cstdio>

namespace {

constexpr std::string_view prefix = ".dossaro~";

// FNV-1a: stable across runs and builds, unlike std::hash.
std::uint64_t stableHash(std::string_view text)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash = (hash ^ c) * 1099511628211ull;
    }
    return hash;
}

} // namespace

std::string StagingPathFor(const std::string& targetPath)
{
    const auto nameStart = targetPath.rfind('/') + 1; // npos + 1 == 0 for a bare name
    const std::string_view folder(targetPath.data(), nameStart);
    const std::string_view name(targetPath.data() + nameStart, targetPath.size() - nameStart);
    if (prefix.size() + name.size() <= NAME_MAX) {
        return std::string(folder).append(prefix).append(name);
    }
    // Too long to prefix: keep a recognisable start and make it unique with a hash of the whole name.
    char tail[18];
    std::snprintf(tail, sizeof tail, "~%016llx", static_cast<unsigned long long>(stableHash(name)));
    const std::string_view tailText(tail);
    return std::string(folder)
        .append(prefix)
        .append(name.substr(0, NAME_MAX - prefix.size() - tailText.size()))
        .append(tailText);
}

bool IsStagingName(std::string_view name)
{
    return name.starts_with(prefix);
}
