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

// How many names the file at `path` has; 0 where it cannot be read.
DWORD NamesOf(const std::wstring& path)
{
    const HANDLE file =
        CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION information{};
    const bool read = file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &information);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
    }
    return read ? information.nNumberOfLinks : 0;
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
    // One at a time: the bin's count is read before and after each move, and a versions folder is never
    // removed as empty while another version is on its way into it.
    const std::lock_guard lock(moves);
    if (ShellCanTake(target) && hasWorkingRecycleBin(root)) {
        keepInRecycleBin(target, top, root);
        return;
    }
    MoveIntoVersionsFolder(target, WithoutTrailingSeparator(top), runStamp());
    keptBelow(top);
}

// Until the bin is seen to hold the version, a hard link in the versions folder holds it too: Windows deletes
// outright what is too big for the bin, or everything where the bin is set to, and says it recycled it. The
// link's count of names then tells whether the version still has its other name, in the bin.
void ReplacedVersions::keepInRecycleBin(const std::wstring& target, const std::wstring& top, const std::wstring& root)
{
    const std::wstring topFolder = WithoutTrailingSeparator(top);
    std::wstring link;
    try {
        link = LinkIntoVersionsFolder(target, topFolder, runStamp());
    } catch (const std::system_error&) {
        // No hard links on this drive (FAT), or no versions folder: the bin's count is the only check left.
        MoveToRecycleBin(target, root);
        return;
    }
    try {
        MoveToRecycleBin(target, root);
    } catch (const std::system_error&) {
        if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) {
            RemoveFromVersionsFolder(link, topFolder);
            throw;
        }
    }
    if (NamesOf(link) < 2) {
        keptBelow(top);
        return;
    }
    RemoveFromVersionsFolder(link, topFolder);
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

std::wstring ReplacedVersions::runStamp()
{
    const std::lock_guard lock(mutex);
    if (stamp.empty()) {
        stamp = LocalTimeStamp();
    }
    return stamp;
}

void ReplacedVersions::keptBelow(const std::wstring& top)
{
    const std::lock_guard lock(mutex);
    topsWithVersions.insert(WithoutTrailingSeparator(top));
}
