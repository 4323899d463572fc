/*
 * Keeps null as the single mark for no handle, so that moving and closing need one test.
 */
#include "platform/windows/FileHandle.h"

#include <windows.h>

#include <utility>

FileHandle::FileHandle(void* handle)
    : handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle)
{
}

FileHandle::FileHandle(FileHandle&& other) noexcept
    : handle(std::exchange(other.handle, nullptr))
{
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    if (this != &other) {
        close();
        handle = std::exchange(other.handle, nullptr);
    }
    return *this;
}

FileHandle::~FileHandle()
{
    close();
}

bool FileHandle::close()
{
    // The member is cleared before CloseHandle runs, so a failed close is not repeated by the
    // destructor.
    return handle == nullptr || CloseHandle(std::exchange(handle, nullptr));
}
