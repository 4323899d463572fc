/*
 * Turns open Windows handles into the folder objects and file facts the engine works with.
 * FolderOfHandle asks InfoOfHandle what a handle is, refuses anything but a folder, and hands
 * path, handle and id to a shared, const WindowsFolder. That object builds the paths of its
 * entries and holds a map of open, unflushed files, which a mutex guards because const methods
 * change it. Times are converted between Windows ticks and seconds with nanoseconds.
 */
#include "platform/windows/WindowsFolder.h"
#include "platform/windows/WidePath.h"
#include "platform/windows/WindowsError.h"

#include <windows.h>

#include <utility>

namespace {

constexpr std::int64_t ticksPerSecond = 10'000'000;
// 1970-01-01 in ticks since 1601-01-01.
constexpr std::int64_t unixEpoch = 116'444'736'000'000'000;

std::int64_t ticksOf(const FILETIME& time)
{
    // The high half is widened before the shift; as a 32-bit DWORD it could not be shifted by 32.
    return static_cast<std::int64_t>((std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
}

} // namespace

WindowsFolder::WindowsFolder(std::wstring path, FileHandle handle, FileId id, std::wstring top)
    : Folder(id)
    , folderPath(std::move(path))
    , held(std::move(handle))
    , topPath(std::move(top))
{
}

std::wstring WindowsFolder::below(const std::string& name) const
{
    std::wstring path = folderPath;
    if (!path.ends_with(L'\\')) {
        path += L'\\';
    }
    return path + Utf16(name);
}

void WindowsFolder::keepUnflushed(const std::wstring& name, FileHandle file) const
{
    const std::lock_guard lock(unflushedLock);
    unflushed[name] = std::move(file);
}

FileHandle WindowsFolder::takeUnflushed(const std::wstring& name) const
{
    const std::lock_guard lock(unflushedLock);
    const auto found = unflushed.find(name);
    if (found == unflushed.end()) {
        // A name that was not kept, or was already taken, gives an empty handle.
        return {};
    }
    FileHandle file = std::move(found->second);
    unflushed.erase(found);
    return file;
}

std::map<std::wstring, FileHandle> WindowsFolder::takeAllUnflushed() const
{
    const std::lock_guard lock(unflushedLock);
    // The swap leaves an empty map under the lock, so each handle goes to one caller only.
    return std::exchange(unflushed, {});
}

const WindowsFolder* WindowsFolderOf(const FolderHandle& folder)
{
    return folder ? &dynamic_cast<const WindowsFolder&>(*folder) : nullptr;
}

FileTime FileTimeOfTicks(std::int64_t ticks)
{
    const std::int64_t sinceEpoch = ticks - unixEpoch;
    std::int64_t seconds = sinceEpoch / ticksPerSecond;
    std::int64_t rest = sinceEpoch % ticksPerSecond;
    // Division rounds toward zero, so times before 1970 need a borrow: one tick before it gives 0
    // and -1, which become -1 second and 999,999,900 nanoseconds.
    if (rest < 0) {
        --seconds;
        rest += ticksPerSecond;
    }
    return {seconds, static_cast<std::uint32_t>(rest * 100)};
}

std::int64_t TicksOf(const FileTime& time)
{
    // Nanoseconds below a full tick are dropped: 250 becomes 2 ticks.
    return unixEpoch + time.seconds * ticksPerSecond + time.nanoseconds / 100;
}

FileInfo InfoOfHandle(void* handle, const std::string& what, unsigned long* attributes)
{
    BY_HANDLE_FILE_INFORMATION status{};
    if (!GetFileInformationByHandle(handle, &status)) {
        ThrowLastError(what);
    }
    if (attributes != nullptr) {
        *attributes = status.dwFileAttributes;
    }
    const bool folder = (status.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const FileInfo::Kind kind = folder                                  ? FileInfo::Kind::Folder
                                : GetFileType(handle) == FILE_TYPE_DISK ? FileInfo::Kind::RegularFile
                                                                        : FileInfo::Kind::Other;
    const std::uint64_t size = folder ? 0 : (std::uint64_t{status.nFileSizeHigh} << 32) | status.nFileSizeLow;
    const FileId id{{status.dwVolumeSerialNumber}, (std::uint64_t{status.nFileIndexHigh} << 32) | status.nFileIndexLow};
    return {kind, FileTimeOfTicks(ticksOf(status.ftLastWriteTime)), size, id};
}

FolderHandle FolderOfHandle(std::wstring path, FileHandle handle, std::wstring top, const std::string& what)
{
    // Must come before the handle is moved into the new folder.
    const FileInfo info = InfoOfHandle(handle.get(), what);
    if (info.kind != FileInfo::Kind::Folder) {
        throw std::system_error(std::make_error_code(std::errc::not_a_directory), what);
    }
    return std::make_shared<const WindowsFolder>(std::move(path), std::move(handle), info.id, std::move(top));
}
