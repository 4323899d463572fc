/*
 * Creates and removes a temporary folder, and writes, reads and looks up files, all by wide paths.
 * WriteFile makes the missing folders above its file first.
 */
#include "tests/support/WindowsTempFolder.h"
#include "platform/windows/WidePath.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace {

// Not by std::filesystem, which takes a drive's root in the \\?\ form for an invalid name.
void MakeFoldersAbove(const std::wstring& path)
{
    // The search starts after the prefix's own backslashes. For \\?\C:\a\b.txt the root's
    // backslash is at 6, so the loop creates \\?\C:\a and leaves the last part, the file, alone.
    const std::size_t root = path.find(L'\\', path.starts_with(L"\\\\?\\") ? 4 : 0);
    for (std::size_t end = path.find(L'\\', root + 1); end != std::wstring::npos; end = path.find(L'\\', end + 1)) {
        // The result is not looked at, since the call also fails for each folder that already
        // exists.
        CreateDirectoryW(path.substr(0, end).c_str(), nullptr);
    }
}

} // namespace

WindowsTempFolder::WindowsTempFolder(const std::wstring& parent)
{
    const std::wstring in = parent.empty() ? LongPath(".") : parent;
    std::random_device device;
    // A taken name and an unwritable parent both just fail here, so the attempts are limited and
    // end in the throw below.
    for (int attempt = 0; attempt < 100 && folder.empty(); ++attempt) {
        const std::wstring candidate =
            in + (in.ends_with(L'\\') ? L"" : L"\\") + L"dossaro-test-" + std::to_wstring(device() % 100000000);
        if (CreateDirectoryW(candidate.c_str(), nullptr)) {
            folder = candidate;
        }
    }
    if (folder.empty()) {
        throw std::runtime_error("cannot make a temporary folder in " + ShortForm(in));
    }
}

WindowsTempFolder::~WindowsTempFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(folder), ignored);
}

void WriteFile(const std::wstring& path, const std::string& content)
{
    MakeFoldersAbove(path);
    std::ofstream(std::filesystem::path(path), std::ios::binary | std::ios::trunc) << content;
}

std::string ReadFile(const std::wstring& path)
{
    // A file that cannot be opened gives "", as an empty one does.
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
