/*
 * Stores replaced versions under a top folder, in a hidden folder, then one named by the stamp,
 * then the same subfolders the file had. Moving and linking share PutIntoVersionsFolder and differ
 * only in the call they hand it. That call must fail on a taken name, since its error is what
 * leads on to the next numbered name. RemoveFromVersionsFolder undoes one such step, climbing from
 * the file towards the top.
 */
#include "platform/windows/VersionsFolder.h"
#include "platform/windows/WidePath.h"
#include "platform/windows/WindowsError.h"

#include <windows.h>

#include <system_error>

namespace {

// Bounds the search for a free name; when all are taken, the caller gets file_exists.
constexpr int mostNumbers = 10000;

// The error is read before the message is made: making it may change the thread's last error.
[[noreturn]] void ThrowError(DWORD error, const std::wstring& path, const char* what)
{
    ThrowWin32Error(error, what + (" " + ShortForm(path)));
}

// Creates the folder `path` unless a folder stands there already.
void EnsureFolder(const std::wstring& path, DWORD attributes)
{
    // Creating first and looking only on failure leaves no gap between a check and the creation.
    // The attributes go to a new folder only; one that stood already keeps its own.
    if (CreateDirectoryW(path.c_str(), nullptr)) {
        if (attributes != 0) {
            SetFileAttributesW(path.c_str(), attributes);
        }
        return;
    }
    if (const DWORD error = GetLastError(); error != ERROR_ALREADY_EXISTS) {
        ThrowError(error, path, "CreateDirectoryW");
    }
    // ERROR_ALREADY_EXISTS is also given when a file has that name, so the attributes decide.
    const DWORD found = GetFileAttributesW(path.c_str());
    if (found == INVALID_FILE_ATTRIBUTES || (found & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        throw std::system_error(std::make_error_code(std::errc::not_a_directory), ShortForm(path));
    }
}

} // namespace

std::wstring NumberedName(const std::wstring& name, int number)
{
    // A dot in first place starts no extension, and only the last dot counts: "a.tar.gz" with 2
    // becomes "a.tar (2).gz".
    const std::size_t dot = name.rfind(L'.');
    const std::size_t end = dot == std::wstring::npos || dot == 0 ? name.size() : dot;
    return name.substr(0, end) + L" (" + std::to_wstring(number) + L")" + name.substr(end);
}

namespace {

// A drive's root such as "C:\" ends with a separator already; a second one would spoil the prefix
// comparison and the lengths taken from it.
std::wstring WithSeparator(const std::wstring& folder)
{
    return folder.ends_with(L'\\') ? folder : folder + L'\\';
}

// Puts `target` into the versions folder of `top` by `put` (a move or a link) under the first free name, and
// gives where it went.
template <class Put>
std::wstring PutIntoVersionsFolder(const std::wstring& target, const std::wstring& top, const std::wstring& stamp,
                                   const char* what, Put put)
{
    // With the separator included, "C:\ab\x" does not pass as lying below "C:\a". The comparison
    // is exact, so both paths must be spelled alike, case included.
    const std::wstring topFolder = WithSeparator(top);
    if (!target.starts_with(topFolder) || target.size() == topFolder.size()) {
        throw std::system_error(std::make_error_code(std::errc::invalid_argument),
                                ShortForm(target) + " is not below " + ShortForm(top));
    }
    std::wstring folder = topFolder + versionsFolderName;
    EnsureFolder(folder, FILE_ATTRIBUTE_HIDDEN);
    folder += L'\\' + stamp;
    EnsureFolder(folder, 0);
    const std::wstring below = target.substr(topFolder.size());
    std::size_t begin = 0;
    // For "a\b\c.txt" this makes "a", then "a\b", and leaves begin at 4, where "c.txt" starts.
    for (std::size_t end = below.find(L'\\'); end != std::wstring::npos; end = below.find(L'\\', begin)) {
        folder += L'\\' + below.substr(begin, end - begin);
        EnsureFolder(folder, 0);
        begin = end + 1;
    }
    const std::wstring name = below.substr(begin);
    for (int number = 1; number <= mostNumbers; ++number) {
        const std::wstring kept = folder + L'\\' + (number == 1 ? name : NumberedName(name, number));
        // The name is claimed by the call itself, without asking beforehand whether it is free, so
        // a file appearing meanwhile is not overwritten.
        if (put(target.c_str(), kept.c_str())) {
            return kept;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) {
            ThrowError(error, target, what);
        }
    }
    throw std::system_error(std::make_error_code(std::errc::file_exists), "no free name in " + ShortForm(folder));
}

} // namespace

std::wstring MoveIntoVersionsFolder(const std::wstring& target, const std::wstring& top, const std::wstring& stamp)
{
    // Flags of 0 mean that an existing file is not replaced and that a move to another volume
    // fails instead of turning into a copy.
    return PutIntoVersionsFolder(target, top, stamp, "MoveFileExW",
                                 [](const wchar_t* from, const wchar_t* to) { return MoveFileExW(from, to, 0) != 0; });
}

std::wstring LinkIntoVersionsFolder(const std::wstring& target, const std::wstring& top, const std::wstring& stamp)
{
    return PutIntoVersionsFolder(target, top, stamp, "CreateHardLinkW", [](const wchar_t* from, const wchar_t* to) {
        // CreateHardLinkW takes the new name first, the reverse of MoveFileExW.
        return CreateHardLinkW(to, from, nullptr) != 0;
    });
}

void RemoveFromVersionsFolder(const std::wstring& kept, const std::wstring& top)
{
    DeleteFileW(kept.c_str());
    const std::wstring versions = WithSeparator(top) + versionsFolderName;
    // RemoveDirectoryW refuses a folder that still holds something, which ends the climb; so it
    // also ends at once if the file could not be deleted. The length test lets the versions folder
    // itself go but stops before the top folder, whose path is shorter.
    for (std::wstring folder = kept.substr(0, kept.rfind(L'\\'));
         folder.size() >= versions.size() && RemoveDirectoryW(folder.c_str());
         folder = folder.substr(0, folder.rfind(L'\\'))) {
    }
}
