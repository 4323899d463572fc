/*
 * Finds the root of the volume a path lies on, and a volume's unique name from such a root; the
 * first throws on failure, the second returns an empty string.
 */
#include "platform/windows/VolumeRoot.h"
#include "platform/windows/WindowsError.h"

#include <windows.h>

std::wstring VolumeRootOf(const std::wstring& path)
{
    // The root is never longer than the path and its trailing separator.
    std::wstring root(path.size() + 2, L'\0');
    if (!GetVolumePathNameW(path.c_str(), root.data(), static_cast<DWORD>(root.size()))) {
        ThrowLastError("GetVolumePathNameW");
    }
    // The buffer was filled with nulls, so the first one marks the end of what Windows wrote.
    root.resize(root.find(L'\0'));
    if (!root.ends_with(L'\\')) {
        root += L'\\';
    }
    return root;
}

std::wstring UniqueVolumeName(const std::wstring& root)
{
    wchar_t name[MAX_PATH];
    if (!GetVolumeNameForVolumeMountPointW(root.c_str(), name, MAX_PATH)) {
        return {};
    }
    return name;
}
