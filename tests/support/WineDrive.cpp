/*
 * Maps a drive letter to a folder by sending Wine's mount manager a request, and takes the mapping
 * back when the object goes. The constructor turns the folder into its Unix path, then hands free
 * letters from Y down to D to define until one is accepted. The destructor sends the same request
 * with an empty mount point, which removes the letter. A letter of zero means that nothing is
 * mapped, and problem_ then holds the reason.
 */
#include "tests/support/WineDrive.h"

#include <windows.h>

#include <winioctl.h>

#include <cstring>
#include <vector>

namespace {

// Wine's own mount manager extension (include/ddk/mountmgr.h of Wine 8).
constexpr DWORD defineUnixDrive = CTL_CODE('m', 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);

// The fixed head of the request. The strings follow it in the same buffer, and the offsets count
// bytes from the start of this struct; an offset left at 0 means that the string is not given.
struct UnixDrive {
    ULONG size;
    ULONG type;
    ULONG fileSystem;
    DWORD serial;
    ULONGLONG unixDevice;
    WCHAR letter;
    USHORT mountPointOffset;
    USHORT deviceOffset;
    USHORT labelOffset;
};

constexpr ULONG noRootFolder = 1; // DRIVE_NO_ROOT_DIR: the letter is removed

using UnixFileName = char*(__cdecl*)(const wchar_t*);

} // namespace

std::string WineDrive::UnixPathOf(const std::wstring& path)
{
    // Looked up at run time because Windows' own kernel32 does not export it; the null pointer
    // then becomes an empty path.
    const auto unixFileName = reinterpret_cast<UnixFileName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
    if (unixFileName == nullptr) {
        return {};
    }
    char* const name = unixFileName(path.c_str());
    if (name == nullptr) {
        return {};
    }
    std::string result = name;
    // Wine allocates the name on the process heap and leaves it to the caller to free, so it is
    // copied first.
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

bool WineDrive::define(wchar_t driveLetter, Type type, const std::string& mountPoint, const std::string& device)
{
    // The two extra bytes are the strings' terminators. The zero fill supplies them, so the copies
    // below leave them out.
    std::vector<char> buffer(sizeof(UnixDrive) + mountPoint.size() + device.size() + 2, '\0');
    auto* const drive = reinterpret_cast<UnixDrive*>(buffer.data());
    drive->size = static_cast<ULONG>(buffer.size());
    // An empty mount point turns the request into a removal, whatever type was passed.
    drive->type = mountPoint.empty() ? noRootFolder : static_cast<ULONG>(type);
    drive->letter = driveLetter;
    std::size_t offset = sizeof(UnixDrive);
    if (!mountPoint.empty()) {
        drive->mountPointOffset = static_cast<USHORT>(offset);
        std::memcpy(buffer.data() + offset, mountPoint.c_str(), mountPoint.size());
        offset += mountPoint.size() + 1;
    }
    if (!device.empty()) {
        drive->deviceOffset = static_cast<USHORT>(offset);
        std::memcpy(buffer.data() + offset, device.c_str(), device.size());
    }
    const HANDLE manager = CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (manager == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool defined = DeviceIoControl(manager, defineUnixDrive, buffer.data(), static_cast<DWORD>(buffer.size()),
                                         nullptr, 0, nullptr, nullptr);
    CloseHandle(manager);
    return defined;
}

WineDrive::WineDrive(const std::wstring& folder, Type type, const std::string& unixDevice)
{
    const std::string mountPoint = UnixPathOf(folder);
    if (mountPoint.empty()) {
        problem_ = "mapping a drive letter to a folder needs Wine's mount manager";
        return;
    }
    // Tests run side by side in their own processes: one at a time takes a free letter.
    const HANDLE lock = CreateMutexW(nullptr, FALSE, L"Local\\dossaro-test-drive-letters");
    WaitForSingleObject(lock, INFINITE);
    // Read while the mutex is held, so that a letter another test has just mapped shows as taken.
    const DWORD taken = GetLogicalDrives();
    for (wchar_t candidate = L'Y'; candidate >= L'D' && letter == 0; --candidate) {
        // Bit 0 stands for A, so Y is bit 24. A letter that define fails to map is passed over for
        // the next one down.
        if ((taken & (1U << (candidate - L'A'))) == 0 && define(candidate, type, mountPoint, unixDevice)) {
            letter = candidate;
        }
    }
    ReleaseMutex(lock);
    CloseHandle(lock);
    if (letter == 0) {
        problem_ = "Wine's mount manager maps no free drive letter";
    }
}

WineDrive::~WineDrive()
{
    if (letter != 0) {
        // The type is ignored here, since the mount point is empty.
        define(letter, Type::Fixed, {}, {});
        // The mount manager leaves the letter's type behind, which a drive given that letter later would take.
        const wchar_t name[] = {static_cast<wchar_t>(letter - L'A' + L'a'), L':', L'\0'};
        RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, L"Software\\Wine\\Drives", name);
    }
}

std::wstring WineDrive::root() const
{
    return std::wstring(L"\\\\?\\") + letter + L":\\";
}
