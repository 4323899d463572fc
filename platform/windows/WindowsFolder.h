#pragma once

#include "engine/FileServices.h"
#include "platform/windows/FileHandle.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

// A folder the Windows services opened: its \\?\ path, by which everything below it is reached, and an open
// handle that keeps it from being removed or renamed while the run holds it (see WindowsFileServices).
class WindowsFolder final : public Folder {
public:
    // `top` is the \\?\ path of the chosen folder this one was reached from.
    WindowsFolder(std::wstring path, FileHandle handle, FileId id, std::wstring top);

    const std::wstring& path() const { return folderPath; }
    const std::wstring& top() const { return topPath; }
    void* handle() const { return held.get(); }
    // The \\?\ path of `name` in this folder.
    std::wstring below(const std::string& name) const;

    // Closes the handle, so that the folder can be removed; only for a folder no thread uses any more.
    void letGo() const { held.close(); }

    // For a staging folder: the copies written into it and not flushed yet, each by its open handle, so
    // that flush() reaches every one without opening it again (a read-only copy could not be).
    void keepUnflushed(const std::wstring& name, FileHandle file) const;
    FileHandle takeUnflushed(const std::wstring& name) const;
    std::map<std::wstring, FileHandle> takeAllUnflushed() const;

private:
    std::wstring folderPath;
    mutable FileHandle held;
    std::wstring topPath;
    mutable std::mutex unflushedLock;
    mutable std::map<std::wstring, FileHandle> unflushed;
};

// The folder of the Windows services; nullptr for none. Throws std::bad_cast for a folder of other services.
const WindowsFolder* WindowsFolderOf(const FolderHandle& folder);

// A time as Windows keeps it: 100-nanosecond ticks since 1601 (a FILETIME read as one number).
FileTime FileTimeOfTicks(std::int64_t ticks);
std::int64_t TicksOf(const FileTime& time);

// What the open file or folder `handle` is, and its attributes (FILE_ATTRIBUTE_...) when asked; throws
// std::system_error when the system cannot say.
FileInfo InfoOfHandle(void* handle, const std::string& what, unsigned long* attributes = nullptr);

// The folder open as `handle` at `path`: a folder, or ENOTDIR.
FolderHandle FolderOfHandle(std::wstring path, FileHandle handle, std::wstring top, const std::string& what);
