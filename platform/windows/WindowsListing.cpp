#include "platform/windows/WindowsListing.h"
#include "engine/LinkNotFollowed.h"
#include "platform/windows/TrustedOpen.h"
#include "platform/windows/WidePath.h"
#include "platform/windows/WindowsError.h"

#include <windows.h>

#include <string>

namespace {

constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Room for some hundred entries a call.
constexpr std::size_t bufferSize = 64 * 1024;

bool isLinkEntry(const FILE_ID_BOTH_DIR_INFO& found)
{
    // EaSize holds the reparse tag of a reparse point; Wine shows a link of the Linux side with none.
    return (found.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
           (found.EaSize == 0 || IsReparseTagNameSurrogate(found.EaSize));
}

// What a link leads to; Absent for a dangling one, which is named in `problems` while the link itself still
// stands. Throws as OpenTrusted does.
FileInfo examineLink(const std::wstring& path, const std::string& name, ListingProblems& problems)
{
    const FileHandle target = OpenTrusted(path, FILE_READ_ATTRIBUTES, shareAll);
    if (!target.isOpen()) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            // The link itself, not followed: none when it went since.
            const FileHandle link(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, shareAll, nullptr, OPEN_EXISTING,
                                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
            if (link.isOpen()) {
                problems.danglingLinks.push_back(name);
            }
            return {};
        }
        ThrowLastError(name);
    }
    return InfoOfHandle(target.get(), name);
}

FileInfo infoOfEntry(const FILE_ID_BOTH_DIR_INFO& found, const FileSystemId& fileSystem)
{
    const bool folder = (found.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return {folder ? FileInfo::Kind::Folder : FileInfo::Kind::RegularFile,
            FileTimeOfTicks(found.LastWriteTime.QuadPart),
            folder ? 0 : static_cast<std::uint64_t>(found.EndOfFile.QuadPart),
            FileId{fileSystem, static_cast<std::uint64_t>(found.FileId.QuadPart)}};
}

} // namespace

// The directory information of the open folder gives each entry's number along with its times and size, so
// that listing costs no opening per entry; only links are opened.
std::vector<FolderEntry> ListFolder(const WindowsFolder& folder, ListingProblems& problems)
{
    std::vector<FolderEntry> entries;
    std::error_code error;
    // A handle of its own: the folder's is used by other threads, and a listing keeps its place in it.
    const FileHandle listing(CreateFileW(folder.path().c_str(), FILE_LIST_DIRECTORY | SYNCHRONIZE, shareAll, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!listing.isOpen()) {
        problems.firstError = std::make_error_code(ErrcOfWin32(GetLastError()));
        return entries;
    }
    std::vector<char> buffer(bufferSize);
    for (;;) {
        if (!GetFileInformationByHandleEx(listing.get(), FileIdBothDirectoryInfo, buffer.data(),
                                          static_cast<DWORD>(buffer.size()))) {
            const DWORD failure = GetLastError();
            if (failure != ERROR_NO_MORE_FILES && !error) {
                error = std::make_error_code(ErrcOfWin32(failure));
            }
            break;
        }
        for (std::size_t offset = 0;;) {
            const auto& found = *reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer.data() + offset);
            const std::wstring wideName(found.FileName, found.FileNameLength / sizeof(wchar_t));
            if (wideName != L"." && wideName != L"..") {
                const std::string name = Utf8(wideName);
                try {
                    const FileInfo info = isLinkEntry(found) ? examineLink(folder.below(name), name, problems)
                                                             : infoOfEntry(found, folder.id.fileSystem);
                    if (info.kind == FileInfo::Kind::Folder || info.kind == FileInfo::Kind::RegularFile) {
                        const bool hidden =
                            (found.FileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
                        entries.push_back({name, info, hidden});
                    }
                } catch (const LinkNotFollowed&) {
                    problems.refusedLinks.push_back(name);
                } catch (const std::system_error& failure) {
                    error = error ? error : failure.code();
                }
            }
            if (found.NextEntryOffset == 0) {
                break;
            }
            offset += found.NextEntryOffset;
        }
    }
    if (error) {
        problems.firstError = error;
    }
    return entries;
}
