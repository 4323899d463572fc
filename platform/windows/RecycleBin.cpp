/*
 * Moves files into a volume's Recycle Bin through the shell and checks the result by counting.
 * ItemsInBin is the measure behind both uses: HasWorkingRecycleBin takes a missing count as no
 * bin, and MoveToRecycleBin compares the count before and after the move. ShellCanTake is to be
 * asked first, because the shell gets the short form of a path, which may name something else than
 * the long form does.
 */
#include "platform/windows/RecycleBin.h"
#include "platform/windows/WidePath.h"
#include "platform/windows/WindowsError.h"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <array>
#include <cwctype>
#include <optional>
#include <string_view>

namespace {

// Win32 opens a device, not a file, for these names whatever their extension.
bool IsDeviceName(std::wstring_view name)
{
    // The name is upper-cased before it is compared, so entries here must be in capitals.
    static constexpr std::array<std::wstring_view, 6> plain{L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    // Only what stands before the first dot counts, less its trailing spaces: "nul.tar.gz" gives
    // "NUL" and "con .txt" gives "CON".
    std::wstring base(name.substr(0, name.find(L'.')));
    while (!base.empty() && base.back() == L' ') {
        base.pop_back();
    }
    std::transform(base.begin(), base.end(), base.begin(), [](wchar_t letter) { return std::towupper(letter); });
    if (std::find(plain.begin(), plain.end(), base) != plain.end()) {
        return true;
    }
    // Exactly one digit may follow: "COM1" is a device, "COM10" with its five characters is not.
    return base.size() == 4 && (base.starts_with(L"COM") || base.starts_with(L"LPT")) && base[3] >= L'0' &&
           base[3] <= L'9';
}

[[noreturn]] void Throw(std::errc error, const std::string& what)
{
    throw std::system_error(std::make_error_code(error), what);
}

} // namespace

bool HasWorkingRecycleBin(const std::wstring& root)
{
    // Wine takes a removable drive's \\?\ root for a fixed one.
    return GetDriveTypeW(Utf16(ShortForm(root)).c_str()) == DRIVE_FIXED && ItemsInBin(root).has_value();
}

bool ShellCanTake(const std::wstring& path)
{
    const std::wstring shortForm = Utf16(ShortForm(path));
    // MAX_PATH (260) includes the terminating null, which size() leaves out, so 259 characters
    // still pass.
    if (shortForm.size() >= MAX_PATH) {
        return false;
    }
    // For "C:\a\b" the first name starts at 3. For "\\server\share" it starts at 1, which gives
    // one harmless empty name and then checks the server and share too.
    std::size_t begin = shortForm.find(L'\\') + 1;
    while (begin < shortForm.size()) {
        // After the last separator find gives npos; the minimum turns that into the end of the
        // path.
        const std::size_t end = std::min(shortForm.find(L'\\', begin), shortForm.size());
        const std::wstring_view name(shortForm.data() + begin, end - begin);
        if (name.ends_with(L'.') || name.ends_with(L' ') || IsDeviceName(name)) {
            return false;
        }
        begin = end + 1;
    }
    return true;
}

void MoveToRecycleBin(const std::wstring& path, const std::wstring& root)
{
    // This must be read before the move, and no other move into the same bin may run meanwhile, or
    // the comparison at the end proves nothing.
    const std::optional<long long> before = ItemsInBin(root);
    if (!before) {
        Throw(std::errc::not_supported, "the Recycle Bin of " + ShortForm(root) + " does not answer");
    }
    std::wstring from = Utf16(ShortForm(path));
    from.push_back(L'\0'); // the list of files ends with an empty one
    SHFILEOPSTRUCTW operation{};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    // FOF_ALLOWUNDO is what asks for the bin instead of deletion; the other flags keep dialogs
    // from holding up the run.
    operation.fFlags = FOF_ALLOWUNDO | FOF_NO_UI | FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
    const int result = SHFileOperationW(&operation);
    if (result != 0) {
        // Mostly Win32 error codes; the shell's own (DE_…) read as an input/output error.
        Throw(ErrcOfWin32(static_cast<unsigned long>(result)), "SHFileOperationW");
    }
    // The call can return 0 and still have given up on the file, so this flag is checked
    // separately.
    if (operation.fAnyOperationsAborted) {
        Throw(std::errc::operation_canceled, "SHFileOperationW");
    }
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        Throw(std::errc::io_error, "the Recycle Bin left " + ShortForm(path) + " in place");
    }
    const std::optional<long long> after = ItemsInBin(root);
    // With 5 items before, 6 after means the file arrived; 5 means it was deleted outright.
    if (!after || *after <= *before) {
        Throw(std::errc::io_error, ShortForm(path) + " was deleted, not kept in the Recycle Bin");
    }
}

std::optional<long long> ItemsInBin(const std::wstring& root)
{
    SHQUERYRBINFO info{};
    // The shell reads the structure's version from its size, so this is set before the call.
    info.cbSize = sizeof info;
    if (FAILED(SHQueryRecycleBinW(Utf16(ShortForm(root)).c_str(), &info))) {
        return std::nullopt;
    }
    return info.i64NumItems;
}
