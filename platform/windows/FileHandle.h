#pragma once

// Owns an open Win32 handle (a file's or a folder's) and closes it when dropped. Kept as void* so that
// headers need no <windows.h>.
class FileHandle {
public:
    FileHandle() = default;
    // INVALID_HANDLE_VALUE, as CreateFileW gives on failure, is held as no handle.
    explicit FileHandle(void* handle);
    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;
    ~FileHandle();

    void* get() const { return handle; }
    bool isOpen() const { return handle != nullptr; }
    // Closes now; false when the system reports a failure.
    bool close();

private:
    void* handle = nullptr;
};
