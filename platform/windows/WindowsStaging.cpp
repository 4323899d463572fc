#include "platform/windows/WindowsStaging.h"
#include "platform/StagingName.h"
#include "platform/windows/WidePath.h"
#include "platform/windows/WindowsError.h"

#include <windows.h>

#include <ctime>

namespace {

constexpr const char* name = ".dossaro-staging";
constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// A folder removed by an earlier run of this process may still be on its way out.
constexpr int openAttempts = 5;
constexpr DWORD retryPauseMs = 20;

std::time_t secondsOf(const FILETIME& time)
{
    const auto ticks = static_cast<std::int64_t>((std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
    return static_cast<std::time_t>(FileTimeOfTicks(ticks).seconds);
}

// Only files are ever staged there: a folder inside is not ours and stays. A copy's creation time is when it
// was staged: its last-write time is its source's.
void removeAbandoned(const std::wstring& staging)
{
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileExW((staging + L"\\*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                           nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    const std::time_t now = std::time(nullptr);
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
            !StagingName::isLeftover(Utf8(found.cFileName), secondsOf(found.ftCreationTime), now)) {
            continue;
        }
        const std::wstring path = staging + L"\\" + found.cFileName;
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// A link or junction at the name is never taken for the folder: what it leads to is someone else's.
FileHandle openFolder(const std::wstring& path)
{
    FileHandle folder(CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE, shareAll,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                  nullptr));
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (folder.isOpen() && GetFileInformationByHandleEx(folder.get(), FileAttributeTagInfo, &tag, sizeof tag) &&
        (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        SetLastError(ERROR_DIRECTORY);
        return {};
    }
    return folder;
}

} // namespace

FolderHandle WindowsStaging::open(const WindowsFolder& top)
{
    const std::wstring path = top.below(name);
    for (int attempt = 1;; ++attempt) {
        if (CreateDirectoryW(path.c_str(), nullptr)) {
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
        }
        FileHandle folder = openFolder(path);
        if (!folder.isOpen()) {
            const DWORD error = GetLastError();
            if ((error == ERROR_ACCESS_DENIED || error == ERROR_FILE_NOT_FOUND) && attempt < openAttempts) {
                Sleep(retryPauseMs);
                continue;
            }
            ThrowLastError(name);
        }
        removeAbandoned(path);
        return FolderOfHandle(path, std::move(folder), top.top(), name);
    }
}

void WindowsStaging::removeLeftovers(const WindowsFolder& top) noexcept
{
    const std::wstring path = top.below(name);
    if (openFolder(path).isOpen()) {
        removeAbandoned(path);
        // Fails while something is still staged there, which is fine.
        RemoveDirectoryW(path.c_str());
    }
}

void WindowsStaging::remove(const WindowsFolder& staging) noexcept
{
    staging.takeAllUnflushed();
    staging.letGo();
    RemoveDirectoryW(staging.path().c_str());
}
