#include "platform/JournalArchive.h"
#include "platform/JournalFiles.h"
#include "platform/windows/AppDataFolder.h"
#include "platform/windows/WidePath.h"
#include "platform/windows/WindowsError.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdint>

namespace {

bool makeFolderChain(const std::wstring& folder)
{
    if (CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) {
        return true;
    }
    const std::size_t separator = folder.rfind(L'\\');
    return GetLastError() == ERROR_PATH_NOT_FOUND && separator != std::wstring::npos &&
           makeFolderChain(folder.substr(0, separator)) &&
           (CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
}

} // namespace

std::string JournalArchive::DefaultFolder()
{
    return AppDataFolder("journal");
}

std::string PathInFolder(const std::string& folder, const std::string& name)
{
    return folder + "\\" + name;
}

std::string MakeJournalFolder(const std::string& folder)
{
    try {
        return makeFolderChain(LongPath(folder)) ? std::string() : "dossier " + folder + " non créé";
    } catch (const std::system_error& error) {
        return "dossier " + folder + " non créé (" + error.what() + ")";
    }
}

std::FILE* CreateJournalFile(const std::string& path, std::error_code& error)
{
    std::wstring wide;
    try {
        wide = LongPath(path);
    } catch (const std::system_error& failure) {
        error = failure.code();
        return nullptr;
    }
    const HANDLE handle =
        CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = std::make_error_code(ErrcOfWin32(GetLastError()));
        return nullptr;
    }
    // Binary: a text stream would end each line in CR LF.
    const int descriptor = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_WRONLY | _O_BINARY);
    std::FILE* file = descriptor == -1 ? nullptr : _fdopen(descriptor, "wb");
    if (file == nullptr) {
        error = std::make_error_code(std::errc::io_error);
        descriptor == -1 ? CloseHandle(handle) : _close(descriptor);
        DeleteFileW(wide.c_str());
    }
    return file;
}

std::tm LocalTimeOf(std::time_t time)
{
    std::tm local{};
    localtime_s(&local, &time);
    return local;
}
