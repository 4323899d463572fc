/*
 * Converts between the engine's UTF-8 paths and the prefixed UTF-16 form handed to Windows.
 * LongPath makes a path absolute before adding the prefix, because Windows no longer resolves
 * anything behind it; ShortForm takes the prefix off again. Calls of unknown result length are
 * made either twice, first to measure, or in a loop with a growing buffer.
 */
#include "platform/windows/WidePath.h"
#include "platform/windows/WindowsError.h"

#include <windows.h>

#include <string_view>

namespace {

constexpr std::wstring_view longPrefix = L"\\\\?\\";
// This begins with longPrefix too, so ShortForm must test for it first; otherwise a share would
// come out as "UNC\server\share".
constexpr std::wstring_view longSharePrefix = L"\\\\?\\UNC\\";

std::wstring FullPathOf(const std::wstring& path)
{
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) {
            ThrowLastError("GetFullPathNameW");
        }
        // On success the length leaves out the terminating null and is below the buffer's size.
        // Otherwise it is the size needed, null included, and the loop tries again with that.
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.resize(length);
    }
}

} // namespace

std::wstring Utf16(const std::string& utf8)
{
    if (utf8.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf8.size());
    // The size is passed explicitly, so no terminating null is counted in the result.
    std::wstring wide(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), static_cast<int>(wide.size()));
    return wide;
}

std::string Utf8(const std::wstring& utf16)
{
    if (utf16.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf16.size());
    std::string narrow(WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, narrow.data(), static_cast<int>(narrow.size()), nullptr,
                        nullptr);
    return narrow;
}

std::wstring LongPath(const std::string& path)
{
    std::wstring wide = Utf16(path);
    for (wchar_t& character : wide) {
        if (character == L'/') {
            character = L'\\';
        }
    }
    // A path with the prefix is taken literally: "." and ".." in it are not resolved.
    if (wide.starts_with(longPrefix)) {
        return wide;
    }
    // GetFullPathNameW resolves "." and ".." and the current folder of a drive; the prefix then keeps
    // everything else as it stands.
    std::wstring full = FullPathOf(wide.empty() ? std::wstring(L".") : wide);
    // A share's own two backslashes give way to the prefix: "\\server\share\a" becomes
    // "\\?\UNC\server\share\a".
    if (full.starts_with(L"\\\\")) {
        return std::wstring(longSharePrefix) + full.substr(2);
    }
    return std::wstring(longPrefix) + full;
}

std::string ShortForm(const std::wstring& longPath)
{
    if (longPath.starts_with(longSharePrefix)) {
        return "\\\\" + Utf8(longPath.substr(longSharePrefix.size()));
    }
    if (longPath.starts_with(longPrefix)) {
        return Utf8(longPath.substr(longPrefix.size()));
    }
    return Utf8(longPath);
}

std::wstring FinalPathOf(void* handle)
{
    std::wstring final(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()), 0);
        if (length == 0) {
            return {};
        }
        // Compared before the resize, which changes the size it is compared with.
        const bool fits = length < final.size();
        final.resize(length);
        if (fits) {
            return final;
        }
    }
}
