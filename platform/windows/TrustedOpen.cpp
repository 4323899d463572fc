/*
 * Opens a path in up to three steps, so that a link is followed only after its owner has been
 * checked. What is not a link is returned from the first opening. A link is opened again with
 * sharing that pins it, compared with the first opening, checked by IsTrustedOwner, and only then
 * followed by a third opening. Failures come back as an empty handle with the thread's last error
 * set, except a link with another owner, which throws.
 */
#include "platform/windows/TrustedOpen.h"
#include "engine/LinkNotFollowed.h"

#include <windows.h>

#include <aclapi.h>

#include <memory>
#include <vector>

namespace {

struct LocalFreer {
    void operator()(void* memory) const { LocalFree(memory); }
};

bool isOwnersSid(PSID owner)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return false;
    }
    const FileHandle held(token);
    DWORD size = 0;
    // Called without a buffer only to learn the size: the SID follows the structure and varies in
    // length.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<char> user(size);
    return size > 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size) &&
           EqualSid(owner, reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid);
}

bool isLink(HANDLE handle)
{
    FILE_ATTRIBUTE_TAG_INFO tag{};
    // Not every reparse point is a link; symbolic links and junctions carry a name surrogate tag,
    // and only such tags count here.
    return GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
           (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsReparseTagNameSurrogate(tag.ReparseTag);
}

bool sameFile(const BY_HANDLE_FILE_INFORMATION& first, HANDLE other)
{
    BY_HANDLE_FILE_INFORMATION second{};
    // The volume's serial number and the two halves of the file index together identify a file; an
    // index alone may recur on another volume.
    return GetFileInformationByHandle(other, &second) && first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

} // namespace

bool IsTrustedOwner(void* handle)
{
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    // The owner SID points into this descriptor, so it is freed only after the comparisons below.
    const std::unique_ptr<void, LocalFreer> freed(descriptor);
    return IsWellKnownSid(owner, WinLocalSystemSid) || IsWellKnownSid(owner, WinBuiltinAdministratorsSid) ||
           isOwnersSid(owner);
}

// The name is opened as itself first; only a link costs more.
FileHandle OpenTrusted(const std::wstring& path, unsigned long access, unsigned long share, unsigned long flags)
{
    // CreateFileW opens folders only with this flag.
    flags |= FILE_FLAG_BACKUP_SEMANTICS;
    FileHandle itself(CreateFileW(path.c_str(), access | FILE_READ_ATTRIBUTES, share, nullptr, OPEN_EXISTING,
                                  flags | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!itself.isOpen() || !isLink(itself.get())) {
        return itself;
    }
    // Opened again, unshared for writing and removal; the first opening may have asked for more.
    BY_HANDLE_FILE_INFORMATION checked{};
    // The identity is noted while the first handle is open, to recognise the same link after the
    // gap between the two openings.
    if (!GetFileInformationByHandle(itself.get(), &checked)) {
        return {};
    }
    // Closed first because write or delete access on this handle would clash with the read-only
    // sharing asked for next.
    itself.close();
    // READ_CONTROL lets the owner be read. This handle stays open until the function returns, so
    // the link stays put while the last opening goes through it.
    FileHandle link(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES | READ_CONTROL, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!link.isOpen()) {
        return link;
    }
    if (!sameFile(checked, link.get()) || !isLink(link.get())) {
        SetLastError(ERROR_SHARING_VIOLATION); // swapped since it was opened: try again later
        return {};
    }
    if (!IsTrustedOwner(link.get())) {
        throw LinkNotFollowed();
    }
    return FileHandle(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, flags, nullptr));
}
