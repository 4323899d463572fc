/*
 * Makes and checks folders meant for this user alone, and creates, opens, flushes and replaces
 * files. Access rights come from what a folder passes on, so a folder is accepted only when it is
 * a real directory, not a link, with a trusted owner. The folder check reports problems as text,
 * creating and opening set an error code, and flushing and replacing throw. FlushToDisk takes care
 * of a file's contents, ReplaceKeepingPrevious of the names.
 */
#include "platform/PrivateFiles.h"
#include "platform/windows/FileHandle.h"
#include "platform/windows/TrustedOpen.h"
#include "platform/windows/WidePath.h"
#include "platform/windows/WindowsError.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdint>

namespace {

// The folders of %LOCALAPPDATA% are this user's alone already: what is made there inherits that.
bool MakeFolderChain(const std::wstring& folder)
{
    // Tries the deepest folder first and climbs only while a parent is missing. For a\b\c with
    // only a present, c fails, b is made, then c is tried again. ERROR_ALREADY_EXISTS also covers
    // a plain file of that name, which ProblemOfFolder refuses afterwards.
    if (CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) {
        return true;
    }
    const std::size_t separator = folder.rfind(L'\\');
    return GetLastError() == ERROR_PATH_NOT_FOUND && separator != std::wstring::npos &&
           MakeFolderChain(folder.substr(0, separator)) &&
           (CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
}

std::string Reason(unsigned long win32Error)
{
    return std::make_error_code(ErrcOfWin32(win32Error)).message();
}

// Why the folder at the \\?\ path `wide` may not be used; "" when it may.
std::string ProblemOfFolder(const std::wstring& wide, const std::string& folder)
{
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return "dossier " + folder + " non créé (" + Reason(GetLastError()) + ")";
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return "le dossier " + folder + " est un lien";
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return folder + " n'est pas un dossier";
    }
    // Opens a reparse point itself, so a link put there since the attributes were read is not
    // followed. CreateFileW opens a folder only with backup semantics, and READ_CONTROL is enough
    // to read the owner.
    const FileHandle handle(CreateFileW(wide.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                        nullptr));
    return handle.isOpen() && IsTrustedOwner(handle.get())
               ? std::string()
               : "le dossier " + folder + " appartient à un autre utilisateur";
}

} // namespace

std::string MakePrivateFolder(const std::string& folder)
{
    try {
        const std::wstring wide = LongPath(folder);
        if (!MakeFolderChain(wide)) {
            return "dossier " + folder + " non créé (" + Reason(GetLastError()) + ")";
        }
        return ProblemOfFolder(wide, folder);
    } catch (const std::system_error& error) {
        return "dossier " + folder + " non créé (" + error.what() + ")";
    }
}

std::FILE* CreatePrivateFile(const std::string& path, std::error_code& error)
{
    std::wstring wide;
    try {
        wide = LongPath(path);
    } catch (const std::system_error& failure) {
        error = failure.code();
        return nullptr;
    }
    // CREATE_NEW fails when the name is taken, so an existing file is not overwritten. Others may
    // read the file while it is open, but not write to it.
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
        // Once _open_osfhandle succeeds the descriptor owns the handle, so only one of the two is
        // closed. The empty file is then deleted, or the next CREATE_NEW would find the name
        // taken.
        descriptor == -1 ? CloseHandle(handle) : _close(descriptor);
        DeleteFileW(wide.c_str());
    }
    return file;
}

std::FILE* OpenPrivateFile(const std::string& path, std::error_code& error)
{
    try {
        std::FILE* file = _wfopen(LongPath(path).c_str(), L"rb");
        if (file == nullptr) {
            error.assign(errno, std::generic_category());
        }
        return file;
    } catch (const std::system_error& failure) {
        error = failure.code();
        return nullptr;
    }
}

void FlushToDisk(const std::string& path)
{
    // FlushFileBuffers needs write access, though nothing is written here.
    const FileHandle file(CreateFileW(LongPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.isOpen() || !FlushFileBuffers(file.get())) {
        ThrowLastError(path);
    }
}

// Windows flushes no folder's names on demand: the last move is written through instead.
void ReplaceKeepingPrevious(const std::string& written, const std::string& target, const std::string& kept,
                            const std::string& previous)
{
    const std::wstring keptWide = LongPath(kept);
    const std::wstring previousWide = LongPath(previous);
    if (GetFileAttributesW(keptWide.c_str()) != INVALID_FILE_ATTRIBUTES) {
        // The older copy goes first, since neither the link nor the move below replaces an
        // existing name.
        if (!DeleteFileW(previousWide.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) {
            ThrowLastError(previous);
        }
        // A hard link leaves `kept` under its own name as well. Where links fail, as on FAT, the
        // move takes that name away.
        if (!CreateHardLinkW(previousWide.c_str(), keptWide.c_str(), nullptr) &&
            !MoveFileExW(keptWide.c_str(), previousWide.c_str(), MOVEFILE_WRITE_THROUGH)) {
            ThrowLastError(previous);
        }
    }
    // Replaces the name, not the contents: when `kept` is the target itself, its old contents live
    // on under `previous`.
    if (!MoveFileExW(LongPath(written).c_str(), LongPath(target).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ThrowLastError(target);
    }
}

std::tm LocalTimeOf(std::time_t time)
{
    std::tm local{};
    localtime_s(&local, &time);
    return local;
}
