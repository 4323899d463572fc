#include "platform/windows/ReplacedVersions.h"
#include "platform/windows/RecycleBin.h"
#include "platform/windows/VersionsFolder.h"
#include "platform/windows/VolumeRoot.h"
#include "platform/windows/WidePath.h"

#include <windows.h>

#include <cwchar>

namespace {

std::wstring LocalTimeStamp()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    wchar_t text[32];
    std::swprintf(text, std::size(text), L"%04u-%02u-%02u %02u-%02u-%02u", now.wYear, now.wMonth, now.wDay, now.wHour,
                  now.wMinute, now.wSecond);
    return text;
}

std::wstring WithoutTrailingSeparator(std::wstring path)
{
    if (path.ends_with(L'\\')) {
        path.pop_back();
    }
    return path;
}

} // namespace

ReplacedVersions::ReplacedVersions(bool keep)
    : keepVersions(keep)
{
}

void ReplacedVersions::keep(const std::wstring& target, const std::wstring& top)
{
    if (!keepVersions) {
        return;
    }
    const std::wstring root = VolumeRootOf(target);
    if (ShellCanTake(target) && hasWorkingRecycleBin(root)) {
        const std::lock_guard lock(binMoves);
        MoveToRecycleBin(target, root);
        return;
    }
    keepInVersionsFolder(target, top);
}

std::string ReplacedVersions::versionsFolderBelow(const std::wstring& top) const
{
    const std::lock_guard lock(mutex);
    if (!topsWithVersions.contains(WithoutTrailingSeparator(top))) {
        return {};
    }
    return "\\" + Utf8(versionsFolderName) + "\\" + Utf8(stamp);
}

// Learnt once per volume: the answer does not change during a run, and asking the shell is slow.
bool ReplacedVersions::hasWorkingRecycleBin(const std::wstring& volumeRoot)
{
    {
        const std::lock_guard lock(mutex);
        if (const auto known = binByVolume.find(volumeRoot); known != binByVolume.end()) {
            return known->second;
        }
    }
    const bool working = HasWorkingRecycleBin(volumeRoot);
    const std::lock_guard lock(mutex);
    binByVolume.emplace(volumeRoot, working);
    return working;
}

void ReplacedVersions::keepInVersionsFolder(const std::wstring& target, const std::wstring& top)
{
    std::wstring runStamp;
    {
        const std::lock_guard lock(mutex);
        if (stamp.empty()) {
            stamp = LocalTimeStamp();
        }
        runStamp = stamp;
    }
    MoveIntoVersionsFolder(target, WithoutTrailingSeparator(top), runStamp);
    const std::lock_guard lock(mutex);
    topsWithVersions.insert(WithoutTrailingSeparator(top));
}
