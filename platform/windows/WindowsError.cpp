/*
 * Translates Win32 error codes into std::errc values and throws them as std::system_error. Both
 * throwing functions go through ErrcOfWin32, so a code has the same meaning wherever it surfaces.
 */
#include "platform/windows/WindowsError.h"

#include <windows.h>

std::errc ErrcOfWin32(unsigned long win32Error)
{
    switch (win32Error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return std::errc::no_such_file_or_directory;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
        return std::errc::permission_denied;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return std::errc::file_exists;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return std::errc::no_space_on_device;
    // OpenTrusted sets the first of these itself when a link changed between two openings, so that
    // case reads as busy too.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return std::errc::device_or_resource_busy;
    case ERROR_DIRECTORY:
        return std::errc::not_a_directory;
    case ERROR_DIR_NOT_EMPTY:
        return std::errc::directory_not_empty;
    case ERROR_WRITE_PROTECT:
        return std::errc::read_only_file_system;
    case ERROR_FILENAME_EXCED_RANGE:
        return std::errc::filename_too_long;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
        return std::errc::invalid_argument;
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST:
        return std::errc::no_such_device;
    case ERROR_NOT_SAME_DEVICE:
        return std::errc::cross_device_link;
    case ERROR_NOT_SUPPORTED:
    case ERROR_CALL_NOT_IMPLEMENTED:
        return std::errc::not_supported;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return std::errc::not_enough_memory;
    case ERROR_OPERATION_ABORTED:
        return std::errc::operation_canceled;
    // Any code not listed lands here, including the shell's own codes that MoveToRecycleBin passes
    // in.
    default:
        return std::errc::io_error;
    }
}

void ThrowWin32Error(unsigned long win32Error, const std::string& what)
{
    // make_error_code puts the value in the generic category, so callers can compare code()
    // directly with a std::errc value.
    throw std::system_error(std::make_error_code(ErrcOfWin32(win32Error)), what);
}

void ThrowLastError(const std::string& what)
{
    // Any Win32 call made between the failure and this one may overwrite the code, so call it
    // straight after the failure.
    ThrowWin32Error(GetLastError(), what);
}
